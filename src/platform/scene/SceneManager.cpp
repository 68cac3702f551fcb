#include "platform/scene/SceneManager.h"

#include <filesystem>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/scene/Assets.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneLoader.h"

namespace cb {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
  // The scene table is content: assets/scenes/table.json lists the files by build index.
  try {
    if (std::filesystem::exists(Assets::resolve("scenes/table.json"))) {
      const auto j = Assets::readJson("scenes/table.json");
      if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw SceneError("scenes/table.json: expected {\"scenes\": [file, ...]}");
      for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
        if (!j["scenes"][i].is_string())
          throw SceneError("scenes/table.json: /scenes/" + std::to_string(i) + ": expected a file name");
        table_.push_back(j["scenes"][i].get<std::string>());
      }
    }
  } catch (const SceneError& e) {
    spdlog::error("scene table: {}", e.what());
  }
}

SceneManager::~SceneManager() = default;

void SceneManager::setTable(std::vector<std::string> files) { table_ = std::move(files); }

bool SceneManager::validIndex(int i) const {
  if (i >= 0 && std::size_t(i) < table_.size()) return true;
  spdlog::error("scene load: build index {} is not in the scene table (0 to {})", i, int(table_.size()) - 1);
  return false;
}

void SceneManager::swapTo(const std::vector<SceneObject*>& roots, int buildIndex) {
  Scene& scene = engine_.scene();
  // The new objects are not built yet, so unloading leaves them alone.
  scene.unloadNonPersistent();
  active_ = buildIndex;
  try {
    SceneLoader::activate(scene, roots);
  } catch (...) {
    // A hook of the new scene failed while waking it (a unit template it reads is broken). The
    // old scene is gone already; the new one goes too, the roots it had not woken yet included,
    // so that no half scene runs on.
    for (SceneObject* r : roots) scene.destroy(r);
    scene.unloadNonPersistent();
    active_ = -1;
    throw;
  }
  engine_.notifySceneLoaded();
}

void SceneManager::loadFailed() {
  ++failures_;
  if (quitOnLoadFailure) engine_.requestQuit();
}

bool SceneManager::loadNow(int buildIndex) {
  if (!validIndex(buildIndex)) {
    loadFailed();
    return false;
  }
  try {
    const auto file = Assets::readJson(table_[std::size_t(buildIndex)]);
    swapTo(SceneLoader::build(engine_.scene(), file, table_[std::size_t(buildIndex)]), buildIndex);
    return true;
  } catch (const SceneError& e) {
    spdlog::error("scene load: {}", e.what());
    engine_.scene().flushDestroyed();  // the half-built objects
    loadFailed();
    return false;
  }
}

void SceneManager::loadJsonNow(const nlohmann::json& file, const std::string& label, int buildIndex) {
  std::vector<SceneObject*> roots;
  try {
    roots = SceneLoader::build(engine_.scene(), file, label);
  } catch (...) {
    engine_.scene().flushDestroyed();
    throw;
  }
  swapTo(roots, buildIndex);
}

void SceneManager::requestLoad(int buildIndex) {
  if (validIndex(buildIndex)) pendingSync_ = buildIndex;
}

std::shared_ptr<SceneLoad> SceneManager::requestLoadAsync(int buildIndex) {
  auto op = std::make_shared<SceneLoad>();
  if (!validIndex(buildIndex)) {
    op->failed_ = true;
    op->done_ = true;
    loadFailed();
    return op;
  }
  async_.push_back({buildIndex, op});
  return op;
}

void SceneManager::performPending() {
  if (pendingSync_ >= 0) {
    const int index = pendingSync_;
    pendingSync_ = -1;
    // A direct load replaces loads still in progress.
    for (auto& a : async_)
      for (SceneObject* r : a.roots) engine_.scene().destroy(r);
    async_.clear();
    loadNow(index);
    return;
  }
  for (std::size_t i = 0; i < async_.size(); ++i) {
    AsyncLoad& a = async_[i];
    const std::string& path = table_[std::size_t(a.index)];
    try {
      if (a.stage == 0) {
        a.file = Assets::readJson(path);
        a.op->progress_ = 0.45f;
        a.stage = 1;
      } else if (a.stage == 1) {
        a.roots = SceneLoader::build(engine_.scene(), a.file, path);
        a.file = nullptr;
        a.op->progress_ = 0.9f;
        a.stage = 2;
      }
    } catch (const SceneError& e) {
      spdlog::error("scene load: {}", e.what());
      engine_.scene().flushDestroyed();
      a.op->failed_ = true;
      a.op->done_ = true;
      async_.erase(async_.begin() + std::ptrdiff_t(i));
      loadFailed();
      return;
    }
    if (a.stage == 2 && a.op->activateWhenReady) {
      // Taken out of the list first: waking the scene may request further loads.
      auto op = a.op;
      auto roots = std::move(a.roots);
      const int index = a.index;
      async_.erase(async_.begin() + std::ptrdiff_t(i));
      try {
        swapTo(roots, index);
      } catch (const SceneError& e) {
        spdlog::error("scene load: {}", e.what());
        op->failed_ = true;
        op->done_ = true;
        loadFailed();
        return;
      }
      op->progress_ = 1.f;
      op->done_ = true;
      return;  // one activation per frame
    }
  }
}

void SceneManager::loadScene(int buildIndex) { Engine::current().scenes().requestLoad(buildIndex); }
std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(int buildIndex) {
  return Engine::current().scenes().requestLoadAsync(buildIndex);
}
int SceneManager::activeSceneIndex() { return Engine::current().scenes().activeBuildIndex(); }

}  // namespace cb
