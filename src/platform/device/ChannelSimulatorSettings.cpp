/*
 * Copies the fields of a scene component into the desktop channel simulator's settings as the
 * component is created. onCreate() looks for the simulator behind the engine's ChannelBridge and
 * returns without effect when a different SDK sits there. The copy runs once per creation, so a
 * field changed afterwards does not reach the simulator through this code.
 */
#include "platform/device/ChannelSimulatorSettings.h"

#include <spdlog/spdlog.h>

#include "platform/core/SceneObject.h"
#include "platform/device/ChannelBridge.h"
#include "platform/device/DesktopChannelSimulator.h"
#include "platform/scene/Registry.h"

namespace cb {

CB_COMPONENT(ChannelSimulatorSettings, t) {
  t.field("ggtype", &ChannelSimulatorSettings::ggtype);
  t.field("languageType", &ChannelSimulatorSettings::languageType);
  t.field("videoFill", &ChannelSimulatorSettings::videoFill);
  t.field("videoSeconds", &ChannelSimulatorSettings::videoSeconds).atLeast(0.01);
  t.field("headlessPlaysVideos", &ChannelSimulatorSettings::headlessPlaysVideos);
  t.field("toastSeconds", &ChannelSimulatorSettings::toastSeconds).atLeast(0.01);
  t.field("nativeContent", &ChannelSimulatorSettings::nativeContent);
}

void ChannelSimulatorSettings::onCreate() {
  Engine& engine = object().scene().engine();
  auto* sim = dynamic_cast<DesktopChannelSimulator*>(&engine.system<ChannelBridge>().sdk());
  if (!sim) {
    spdlog::debug("ChannelSimulatorSettings on {}: another channel SDK is installed; settings not applied",
                  object().path());
    return;
  }
  // Queries counted here were answered from the earlier settings. The copy below still runs, so
  // later queries get the new values.
  if (sim->activityQueries() > 0)
    spdlog::warn("ChannelSimulatorSettings on {}: woke after the game asked the channel SDK for its answers; "
                 "put it before the ADManager component so that ggtype {} is the first answer",
                 object().path(), ggtype);
  DesktopChannelSimulator::Settings& s = sim->settings();
  s.ggtype = ggtype;
  s.languageType = languageType;
  s.videoFill = videoFill;
  s.videoSeconds = videoSeconds;
  // Instant completion needs both a headless run and headlessPlaysVideos off; with a window,
  // videos run for videoSeconds.
  s.instantVideos = engine.options().headless && !headlessPlaysVideos;
  s.toastSeconds = toastSeconds;
  s.nativeContent = nativeContent;
}

}  // namespace cb
