#pragma once
// The scene table and scene loading by build index.
//
// A load requested during a frame happens at the end of that frame: the new
// scene's objects are built first, and only when that succeeded are the old
// scene's objects (all but the ones that survive loads) destroyed and the new
// ones woken. A broken scene file is logged and the current scene stays.
//
// An asynchronous load does its work over the following frames: it reads and
// parses the file (progress 0.45), builds the objects unwoken (0.9), and then,
// when activateWhenReady is set, swaps scenes (1, done).
//
// A scene that fails while it is being woken (a hook throws SceneError) has already replaced
// the old one: both are gone, no scene is active (build index -1) and the load counts as failed.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cb {

class Engine;
class SceneObject;

class SceneLoad {
 public:
  /// 0 to 0.9 while loading, 1 once the scene is active.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  /// Whether the scene activates as soon as it has loaded. [Default: true]
  bool activateWhenReady = true;
  /// The load failed (the scene file is broken); the message was logged.
  bool failed() const { return failed_; }

 private:
  friend class SceneManager;
  float progress_ = 0.f;
  bool done_ = false;
  bool failed_ = false;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  /// Asset files of the scenes, by build index.
  void setTable(std::vector<std::string> files);
  const std::vector<std::string>& table() const { return table_; }
  int activeBuildIndex() const { return active_; }

  /// Loads a scene now, outside the frame loop (start-up, tests). False on error (logged).
  bool loadNow(int buildIndex);
  /// Loads a scene from JSON held in memory, now; throws SceneError.
  void loadJsonNow(const nlohmann::json& scene, const std::string& label, int buildIndex = -1);

  // Requests from game code.
  void requestLoad(int buildIndex);
  std::shared_ptr<SceneLoad> requestLoadAsync(int buildIndex);

  /// Engine: runs at the end of each frame.
  void performPending();

  // Facades over the current engine.
  static void loadScene(int buildIndex);
  static std::shared_ptr<SceneLoad> loadSceneAsync(int buildIndex);
  static int activeSceneIndex();

  /// Loads that failed so far (each was logged).
  int loadFailures() const { return failures_; }
  /// A failed load ends the run (headless runs: there is no one to see a stuck screen).
  bool quitOnLoadFailure = false;

 private:
  void loadFailed();
  bool validIndex(int buildIndex) const;
  void swapTo(const std::vector<SceneObject*>& roots, int buildIndex);

  Engine& engine_;
  std::vector<std::string> table_;
  int active_ = -1;
  int pendingSync_ = -1;
  int failures_ = 0;

  struct AsyncLoad {
    int index;
    std::shared_ptr<SceneLoad> op;
    int stage = 0;
    nlohmann::json file;
    std::vector<SceneObject*> roots;
  };
  std::vector<AsyncLoad> async_;
};

}  // namespace cb
