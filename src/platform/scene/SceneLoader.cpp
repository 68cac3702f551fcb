/*
 * Turns scene and template JSON into scene objects. A Builder walks the JSON, creating unbuilt
 * objects and filling component fields, while references wait as fix-ups that run once their
 * targets exist. Each template copy gets its own Builder and LoadContext, so its paths and
 * references belong to the template's file, but the objects it creates are handed to the outer
 * Builder so that discard() can undo a failed build. finishBuild() comes last, after the
 * references are resolved. The helpers at the end serve the field codecs and error messages.
 */
#include "platform/scene/SceneLoader.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/Registry.h"
#include "platform/scene/Template.h"

namespace cb {

namespace {

using nlohmann::json;

const std::vector<std::string> kObjectKeys = {"name", "tag", "active", "transform", "components",
                                              "children", "template", "set", "onDemand"};
const std::vector<std::string> kTransformKeys = {"position", "rotation", "scale"};
// Objects within objects, template copies included. The game's deepest interface nests about
// ten; the limit keeps the building (which recurses over children) far from the stack's end.
constexpr int kMaxObjectDepth = 100;

void rejectUnknownKeys(const json& j, const std::vector<std::string>& known, LoadContext& ctx,
                       const std::string& path, const char* what) {
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::find(known.begin(), known.end(), it.key()) == known.end())
      ctx.fail(path, std::string("unknown ") + what + " key '" + it.key() + "'" + suggestName(it.key(), known));
}

// A component entry mixes "type" and "enabled" with its fields, so it passes skipTypeKeys; a "set"
// block holds fields alone and does not. nlohmann::json iterates by key name and not by place in
// the file, so reading one field must not depend on another having been read.
void readFields(Component& c, const ComponentType& type, const json& fields, LoadContext& ctx,
                const std::string& path, bool skipTypeKeys) {
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (skipTypeKeys && (it.key() == "type" || it.key() == "enabled")) continue;
    const FieldInfo* f = type.findField(it.key());
    if (!f)
      ctx.fail(path, "unknown field '" + it.key() + "' of " + type.name + suggestName(it.key(), type.allFieldNames()));
    f->read(c, it.value(), ctx, path + "/" + it.key());
  }
}

class Builder {
 public:
  Builder(Scene& scene, LoadContext& ctx) : scene_(scene), ctx_(ctx) {}

  // The base object comes first, either new or a template copy, and the other keys are laid over
  // it. "set" runs after "components", so it can also reach a component this same object has just
  // added. Each object is listed in created_ before anything below it is built, so a later failure
  // can still be undone.
  SceneObject* object(const json& j, SceneObject* parent, const std::string& path) {
    if (!j.is_object()) ctx_.fail(path, std::string("expected an object, got ") + jsonKindName(j));
    // The hundredth level is still built: it finds the count at 99 and raises it to 100. An object
    // that places a template uses two levels, its own and the template root's, though they make
    // one scene object.
    if (objectDepth_ >= kMaxObjectDepth)
      ctx_.fail(path, "objects nest more than " + std::to_string(kMaxObjectDepth) + " deep (children and templates)");
    ++objectDepth_;
    rejectUnknownKeys(j, kObjectKeys, ctx_, path, "object");
    // The children loop below sends held children to hold(), so a true "onDemand" here sits on a
    // root. The exception is the child buildOnDemand() is building, recognised by address, so its
    // caller must pass the very JSON node and not a copy.
    if (&j != building_ && onDemand(j, path))
      ctx_.fail(path + "/onDemand", "only a child in a template can wait to be built on demand");
    SceneObject* o = nullptr;
    if (j.contains("template")) {
      o = templateCopy(j["template"], parent, path + "/template");
    } else {
      if (j.contains("set")) ctx_.fail(path + "/set", "'set' changes fields of a template copy; this object has no 'template'");
      o = scene_.createUnbuilt(j.contains("name") ? stringAt(j, "name", path) : "SceneObject", parent);
      created_.push_back(o);
    }
    // A copy's own references were resolved inside copyOf(), under the name the template file
    // gives its root, so renaming the copy here does not break them.
    if (j.contains("name")) o->name = stringAt(j, "name", path);
    if (j.contains("tag")) o->setTag(stringAt(j, "tag", path));
    if (j.contains("active")) {
      bool active = true;
      FieldCodec<bool>::read(active, j["active"], ctx_, path + "/active");
      o->setActive(active);  // not built yet: no hooks run
    }
    if (j.contains("transform")) transform(*o, j["transform"], path + "/transform");
    if (j.contains("components")) {
      const json& cs = j["components"];
      if (!cs.is_array()) ctx_.fail(path + "/components", "expected an array of components");
      for (std::size_t i = 0; i < cs.size(); ++i) component(*o, cs[i], path + "/components/" + std::to_string(i));
    }
    // References in "set" belong to the file that places the copy, because the values are read
    // with this Builder's context and not the template's.
    if (j.contains("set")) setFields(*o, j["set"], path + "/set");
    if (j.contains("children")) {
      const json& ch = j["children"];
      if (!ch.is_array()) ctx_.fail(path + "/children", "expected an array of objects");
      for (std::size_t i = 0; i < ch.size(); ++i) {
        const std::string at = path + "/children/" + std::to_string(i);
        if (ch[i].is_object() && onDemand(ch[i], at))
          hold(ch[i], *o, at);
        else
          object(ch[i], o, at);
      }
    }
    --objectDepth_;
    return o;
  }

  const std::vector<SceneObject*>& created() const { return created_; }

 private:
  friend struct cb::SceneLoader;

  bool onDemand(const json& j, const std::string& path) {
    if (!j.contains("onDemand")) return false;
    bool yes = false;
    FieldCodec<bool>::read(yes, j["onDemand"], ctx_, path + "/onDemand");
    return yes;
  }

  /// Keeps serials for a child built on demand, as many as it has objects, so that building it
  /// later numbers it and everything after it as building it now would have.
  void hold(const json& j, SceneObject& parent, const std::string& path) {
    if (!source_) ctx_.fail(path + "/onDemand", "only a child in a template can wait to be built on demand");
    const std::uint64_t count = countHeld(j, path, true);
    // The held record gets a pointer into the template's JSON, so that JSON has to stay alive
    // until the child is built.
    scene_.holdOnDemand(parent, source_, &j, path, scene_.reserveSerials(count));
  }

  // Counts the object and everything below it: a child with two children, one of which has a child
  // of its own, gives 4. The name rule holds at each level, not just the top. A "children" value
  // that is not an array adds nothing here; object() reports it when the child is built.
  std::uint64_t countHeld(const json& j, const std::string& path, bool top) {
    if (!j.is_object()) ctx_.fail(path, std::string("expected an object, got ") + jsonKindName(j));
    if (j.contains("template")) ctx_.fail(path + "/template", "a child built on demand holds no template copies");
    if (!top && onDemand(j, path))
      ctx_.fail(path + "/onDemand", "a child built on demand holds no children on demand of its own");
    if (!j.contains("name") || !j["name"].is_string())
      ctx_.fail(path, "a child built on demand needs a \"name\" string, the name it is asked for by");
    std::uint64_t n = 1;
    if (j.contains("children") && j["children"].is_array()) {
      const json& ch = j["children"];
      for (std::size_t i = 0; i < ch.size(); ++i) n += countHeld(ch[i], path + "/children/" + std::to_string(i), false);
    }
    return n;
  }

  std::string stringAt(const json& j, const char* key, const std::string& path) {
    std::string s;
    FieldCodec<std::string>::read(s, j[key], ctx_, path + "/" + key);
    return s;
  }

  // A part left out keeps its current value, which on a template copy is the one the template set,
  // so a scene can move a copy without repeating its scale.
  void transform(SceneObject& o, const json& t, const std::string& path) {
    if (!t.is_object()) ctx_.fail(path, "expected an object with position, rotation and scale");
    rejectUnknownKeys(t, kTransformKeys, ctx_, path, "transform");
    if (t.contains("position")) {
      glm::vec3 v = o.transform.localPosition();
      FieldCodec<glm::vec3>::read(v, t["position"], ctx_, path + "/position");
      o.transform.setLocalPosition(v);
    }
    if (t.contains("rotation")) {
      glm::quat q = o.transform.localRotation();
      FieldCodec<glm::quat>::read(q, t["rotation"], ctx_, path + "/rotation");
      o.transform.setLocalRotation(q);
    }
    if (t.contains("scale")) {
      glm::vec3 v = o.transform.localScale();
      FieldCodec<glm::vec3>::read(v, t["scale"], ctx_, path + "/scale");
      o.transform.setLocalScale(v);
    }
  }

  void component(SceneObject& o, const json& c, const std::string& path) {
    if (!c.is_object()) ctx_.fail(path, "expected a component object with a \"type\"");
    if (!c.contains("type") || !c["type"].is_string()) ctx_.fail(path, "component needs a \"type\" string");
    const std::string typeName = c["type"].get<std::string>();
    const ComponentType* type = Registry::instance().find(typeName);
    if (!type)
      ctx_.fail(path + "/type", "unknown component type '" + typeName + "'" +
                                    suggestName(typeName, Registry::instance().names()));
    Component* comp = o.add(type->create());
    if (c.contains("enabled")) {
      bool en = true;
      FieldCodec<bool>::read(en, c["enabled"], ctx_, path + "/enabled");
      comp->setEnabled(en);  // not built yet: no hooks run
    }
    readFields(*comp, *type, c, ctx_, path, true);
  }

  // The match is on the exact dynamic type, so naming a base type does not find a component
  // derived from it. Fields inherited from a base can still be set through the derived type's
  // name.
  void setFields(SceneObject& o, const json& set, const std::string& path) {
    if (!set.is_object()) ctx_.fail(path, "expected {\"ComponentType\": {field: value}}");
    for (auto it = set.begin(); it != set.end(); ++it) {
      const ComponentType* type = Registry::instance().find(it.key());
      if (!type) ctx_.fail(path, "unknown component type '" + it.key() + "'" + suggestName(it.key(), Registry::instance().names()));
      Component* target = nullptr;
      for (const auto& c : o.components())
        if (std::type_index(typeid(*c)) == type->type) {
          target = c.get();
          break;
        }
      if (!target) ctx_.fail(path + "/" + it.key(), "the template copy has no " + it.key() + " component");
      if (!it.value().is_object()) ctx_.fail(path + "/" + it.key(), "expected an object of field values");
      readFields(*target, *type, it.value(), ctx_, path + "/" + it.key(), false);
    }
  }

  SceneObject* templateCopy(const json& ref, SceneObject* parent, const std::string& path) {
    if (!ref.is_string()) ctx_.fail(path, "expected a template file name");
    Template t;
    try {
      t = Template::load(ref.get<std::string>());
    } catch (const SceneError& e) {
      ctx_.fail(path, e.what());
    }
    return copyOf(t, parent, path);
  }

  // Both depth counts carry over into the fresh Builder, since nesting runs across files and a
  // template that places itself would otherwise recurse without end. depth_ is 1 for a copy placed
  // by a scene file; the 33rd level fails.
  SceneObject* copyOf(const Template& t, SceneObject* parent, const std::string& path) {
    if (++depth_ > 32) ctx_.fail(path, "templates nest more than 32 deep; is a template placing itself?");
    // The copy resolves its own references against its own root.
    LoadContext inner;
    inner.file = t.path();
    Builder b(scene_, inner);
    SceneObject* root = nullptr;
    try {
      b.source_ = t;
      b.depth_ = depth_;
      b.objectDepth_ = objectDepth_;
      root = b.object(t.json(), parent, "");
      // Set after the root exists and before the fix-ups run, because resolveRef() treats a
      // missing resolver as a dangling reference.
      inner.resolve = [root](const std::string& p) -> SceneObject* {
        return resolveWithin(std::vector<SceneObject*>{root}, p);
      };
      for (auto& fix : inner.fixups) fix();
    } catch (...) {
      // The inner Builder ends with this call, and the outermost caller can discard only what is
      // in its own list, so the objects are handed over before the error goes on.
      for (SceneObject* o : b.created_) created_.push_back(o);
      throw;
    }
    for (SceneObject* o : b.created_) created_.push_back(o);
    --depth_;
    return root;
  }

 public:
  // For "@/Knight/Body/Hand" the prefix is dropped, "Knight" is matched against the root names and
  // "Body/Hand" goes to findChild(); "@/Knight" alone gives the root. When roots share a name, the
  // next one is tried if the rest of the path is not found. Null means no match or no "@/" prefix.
  static SceneObject* resolveWithin(const std::vector<SceneObject*>& roots, const std::string& ref) {
    std::string_view p(ref);
    if (p.rfind("@/", 0) != 0) return nullptr;
    p.remove_prefix(2);
    const auto slash = p.find('/');
    const std::string_view first = p.substr(0, slash);
    for (SceneObject* r : roots)
      if (r->name == first) {
        if (slash == std::string_view::npos) return r;
        if (SceneObject* c = r->findChild(p.substr(slash + 1))) return c;
      }
    return nullptr;
  }

 private:
  Scene& scene_;
  LoadContext& ctx_;
  std::vector<SceneObject*> created_;
  Template source_;                 // the template being copied; none for a scene file
  const json* building_ = nullptr;  // a child held back, now built on demand
  int depth_ = 0;        // template copies within template copies
  int objectDepth_ = 0;  // objects within objects
};

// The first pass destroys objects without a parent. The second takes what is left, such as a copy
// being built under an object that existed before. Both ask destroyed() of the listed objects, so
// the pointers must stay readable after destroy().
void discard(Scene& scene, const std::vector<SceneObject*>& created) {
  for (SceneObject* o : created)
    if (!o->destroyed() && !o->parent()) scene.destroy(o);
  for (SceneObject* o : created)
    if (!o->destroyed()) scene.destroy(o);
}

}  // namespace

std::vector<SceneObject*> SceneLoader::build(Scene& scene, const json& file, const std::string& label) {
  LoadContext ctx;
  ctx.file = label;
  // Nothing has been created yet, so these checks can fail outside the try block with nothing to
  // undo.
  if (!file.is_object() || !file.contains("objects") || !file["objects"].is_array())
    ctx.fail("", "a scene file is an object with an \"objects\" array");
  for (auto it = file.begin(); it != file.end(); ++it)
    if (it.key() != "objects") ctx.fail("", "unknown scene key '" + it.key() + "'");
  Builder b(scene, ctx);
  std::vector<SceneObject*> roots;
  try {
    const json& objs = file["objects"];
    for (std::size_t i = 0; i < objs.size(); ++i)
      roots.push_back(b.object(objs[i], nullptr, "/objects/" + std::to_string(i)));
    // All roots exist by now, so a reference may point forward to an object listed later in the
    // file. A fix-up that finds nothing throws, and the whole build is undone.
    ctx.resolve = [&roots](const std::string& p) { return Builder::resolveWithin(roots, p); };
    for (auto& fix : ctx.fixups) fix();
  } catch (...) {
    discard(scene, b.created());
    throw;
  }
  return roots;
}

void SceneLoader::activate(Scene& scene, const std::vector<SceneObject*>& roots) {
  for (SceneObject* r : roots) scene.finishBuild(r);
}

std::vector<SceneObject*> SceneLoader::load(Scene& scene, const json& file, const std::string& label) {
  auto roots = build(scene, file, label);
  activate(scene, roots);
  return roots;
}

SceneObject* SceneLoader::createFrom(Scene& scene, const Template& t, SceneObject* parent, const glm::vec3* position,
                                     const glm::quat* rotation) {
  LoadContext ctx;
  ctx.file = t.path();
  Builder b(scene, ctx);
  SceneObject* root = nullptr;
  try {
    root = b.copyOf(t, parent, "");
  } catch (...) {
    discard(scene, b.created());
    throw;
  }
  // Placement comes before finishBuild(), so hooks run on an object already in its place. A null
  // pointer keeps the template's own value.
  if (position) root->transform.setPosition(*position);
  if (rotation) root->transform.setRotation(*rotation);
  scene.finishBuild(root);
  return root;
}

SceneObject* SceneLoader::buildOnDemand(Scene& scene, SceneObject& parent, const Template& source, const json& child,
                                       const std::string& jsonPath) {
  LoadContext ctx;
  ctx.file = source.path();
  Builder b(scene, ctx);
  b.source_ = source;
  b.building_ = &child;
  SceneObject* o = nullptr;
  try {
    o = b.object(child, &parent, jsonPath);
    // References within the template name its root: the nearest ancestor of that name.
    std::vector<SceneObject*> ancestors;
    for (SceneObject* a = &parent; a; a = a->parent()) ancestors.push_back(a);
    // For a child built under Hand in Knight, the list is Hand, Knight and whatever is above.
    // "@/Knight/Body" passes over Hand and is looked up below Knight.
    ctx.resolve = [ancestors](const std::string& p) { return Builder::resolveWithin(ancestors, p); };
    for (auto& fix : ctx.fixups) fix();
  } catch (...) {
    discard(scene, b.created());
    throw;
  }
  return o;
}

// Null also covers an empty template, a root without a component array and an unregistered type,
// but a bad field value still throws. "enabled" is skipped, so the component keeps the state it
// was created with.
std::unique_ptr<Component> SceneLoader::readComponent(const Template& t, const std::string& typeName) {
  if (!t || !t.json().contains("components") || !t.json()["components"].is_array()) return nullptr;
  const ComponentType* type = Registry::instance().find(typeName);
  if (!type) return nullptr;
  const json& cs = t.json()["components"];
  for (std::size_t i = 0; i < cs.size(); ++i) {
    if (!cs[i].is_object() || cs[i].value("type", "") != typeName) continue;
    LoadContext ctx;
    ctx.file = t.path();
    std::unique_ptr<Component> c = type->create();
    readFields(*c, *type, cs[i], ctx, "/components/" + std::to_string(i), true);
    return c;  // the reference fix-ups are dropped with ctx: references stay null
  }
  return nullptr;
}

// Codec helpers -------------------------------------------------------------

const char* jsonKindName(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "int";
    case json::value_t::number_float: return "float";
    case json::value_t::string: return "string";
    case json::value_t::array: return "array";
    case json::value_t::object: return "object";
    default: return "value";
  }
}

namespace detail {
// Checks the form alone, as the target may not be built yet; resolveRef() looks it up later. Null
// is a valid reference to nothing.
void checkRefSyntax(const json& j, LoadContext& ctx, const std::string& p) {
  if (j.is_null()) return;
  if (!j.is_string() || j.get<std::string>().rfind("@/", 0) != 0)
    ctx.fail(p, "expected a reference \"@/Root/Child\" or null, got " + jsonExcerpt(j));
}

// Expects a string: get() throws on null, so null references must be left out before this is
// called.
SceneObject* resolveRef(const json& j, LoadContext& ctx, const std::string& p) {
  const std::string ref = j.get<std::string>();
  SceneObject* o = ctx.resolve ? ctx.resolve(ref) : nullptr;
  if (!o) ctx.fail(p, "dangling reference: no object at '" + ref + "' in this file");
  return o;
}

// Null gives an empty Template. A loading error is raised again at the field's own path.
Template loadTemplateField(const json& j, LoadContext& ctx, const std::string& p) {
  if (j.is_null()) return {};
  expect(j.is_string(), "template file name", j, ctx, p);
  try {
    return Template::load(j.get<std::string>());
  } catch (const SceneError& e) {
    ctx.fail(p, e.what());
  }
}
}  // namespace detail

void FieldCodec<Template>::read(Template& v, const json& j, LoadContext& ctx, const std::string& p) {
  v = detail::loadTemplateField(j, ctx, p);
}

void FieldCodec<glm::quat>::read(glm::quat& q, const json& j, LoadContext& ctx, const std::string& p) {
  glm::vec3 e(0.f);
  FieldCodec<glm::vec3>::read(e, j, ctx, p);
  q = Transform::fromEuler(e);
}

namespace {
/// Component types and fields that scene files knew under an earlier name: an old file gets
/// pointed at the new one instead of at whatever name happens to be closest.
constexpr std::pair<std::string_view, std::string_view> kRenamed[] = {
    {"RectTransform", "UiRect"},     {"RectMask2D", "ClipRect"},         {"ScrollRect", "ScrollView"},
    {"CameraBrain", "CameraDirector"}, {"BlendListCamera", "ShotList"},   {"anchoredPosition", "offset"},
    {"sizeDelta", "sizeOffset"},     {"raycastTarget", "takesPointer"},  {"targetGraphic", "tintTarget"},
    {"playOnAwake", "playOnCreate"}, {"blocksRaycasts", "blocksPointer"}, {"ignoreParentGroups", "ignoresOuterGroups"},
};
}  // namespace

// Returns the tail of an error message, empty when nothing is close. An old name counts only if
// its new name is valid here: "sizeDelta" leads to "sizeOffset" only where that field is known.
std::string suggestName(const std::string& wrong, const std::vector<std::string>& known) {
  for (const auto& [old, now] : kRenamed)
    if (wrong == old && std::find(known.begin(), known.end(), now) != known.end())
      return "; did you mean '" + std::string(now) + "'? ('" + wrong + "' is its old name)";
  // Edit distance that ignores case, kept in two rows instead of a full table. After each swap
  // prev holds the row just finished, so the answer is read from prev. "lifes" against "lives"
  // costs 1, for one changed letter.
  auto distance = [](const std::string& a, const std::string& b) {
    std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      cur[0] = i;
      for (std::size_t j = 1; j <= b.size(); ++j)
        cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (std::tolower(a[i - 1]) == std::tolower(b[j - 1]) ? 0 : 1)});
      std::swap(prev, cur);
    }
    return prev[b.size()];
  };
  std::string best;
  // The limit grows with the name: 6 letters give max(2, 3) + 1 = 4, so up to 3 edits are
  // accepted, while 3 letters allow 2. Of equally close names the first one stays.
  std::size_t bestD = std::max<std::size_t>(2, wrong.size() / 2) + 1;
  for (const auto& k : known)
    if (auto d = distance(wrong, k); d < bestD) {
      bestD = d;
      best = k;
    }
  return best.empty() ? std::string() : "; did you mean '" + best + "'?";
}

}  // namespace cb
