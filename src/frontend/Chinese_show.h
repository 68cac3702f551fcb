#pragma once
// Chinese_show: an object shown in one language only. The component does
// nothing by itself; showorhide() is bound in the scene (an enable event, a
// button) and makes the object active exactly in its language.

#include "platform/core/Component.h"
#include "platform/scene/FieldCodec.h"

namespace cb {

class Chinese_show : public Component {
 public:
  enum class showType : int { chinese_show = 0, english_show = 1 };

  showType chinaShow = showType::chinese_show;  ///< The language the object shows in (scene).

  void showorhide();
};

/// The language of a Chinese_show in a scene file: 0 chinese_show, 1 english_show.
template <>
struct FieldCodec<Chinese_show::showType> {
  static const char* kind() { return "show type (0 chinese_show, 1 english_show)"; }
  static void read(Chinese_show::showType& v, const nlohmann::json& j, LoadContext& ctx, const std::string& p) {
    detail::expect(j.is_number_integer(), "int", j, ctx, p);
    const auto x = j.get<long long>();
    if (x < 0 || x > 1) ctx.fail(p, "show type " + j.dump() + " is unknown; use 0 (chinese_show) or 1 (english_show)");
    v = Chinese_show::showType(int(x));
  }
};

}  // namespace cb
