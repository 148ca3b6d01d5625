// The task manager's rows from what /proc tells of each process: the trees
// of the engine with and without the sandbox, as the engine starts them.
#include <gtest/gtest.h>

#include <string>

#include "engine/EngineTaskManager.h"

namespace {

TEST(EngineTaskManagerRows, KindsAndWhatMayBeEnded) {
  constexpr pid_t self = 100;
  struct Case {
    const char* what;
    EngineTaskManager::Process process;
    bool rendersPages;
    bool listed;
    const char* kind;
    bool endable;
  };
  const Case cases[] = {
      {"this program", {self, "", "", 40}, false, true, "Browser", false},
      {"a process of another kind", {101, "", "", 1}, false, false, "", false},
      // Without the sandbox: two zygotes under the program, renderers under the second.
      {"the zygote of unsandboxed processes", {102, "zygote", "", 1}, false, true, "Zygote", false},
      {"the zygote that forks renderers", {103, "zygote", "", 1}, false, true, "Zygote", false},
      {"a renderer of a page", {104, "zygote", "", 14}, true, true, "Renderer", true},
      {"a renderer without a page yet", {105, "zygote", "", 9}, false, true, "Renderer", true},
      // With the sandbox an init process stands between the program and the
      // zygote that forks: both are single-threaded.
      {"the sandbox's init process", {106, "zygote", "", 1}, false, true, "Zygote", false},
      {"the zygote under the sandbox's init", {107, "zygote", "", 1}, false, true, "Zygote", false},
      {"a renderer started apart", {108, "renderer", "", 12}, false, true, "Renderer", true},
      // The engine starts it again when it is needed next.
      {"the audio service", {110, "utility", "audio", 5}, false, true, "Utility: audio", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineTaskManager::Row row;
    ASSERT_EQ(EngineTaskManager::Describe(c.process, self, c.rendersPages, row), c.listed);
    if (!c.listed) continue;
    EXPECT_EQ(row.pid, c.process.pid);
    EXPECT_EQ(row.kind.toStdString(), c.kind);
    EXPECT_EQ(row.endable, c.endable);
  }
}

}  // namespace
