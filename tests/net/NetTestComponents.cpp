// Registers the networked test components so that the test templates can name them.
#include "net/NetTestSupport.h"
#include "platform/scene/Registry.h"

namespace cb::test {
CB_COMPONENT(NetTestDeployer, t) {}
CB_COMPONENT(NetTestMatch, t) {}
CB_COMPONENT(NetTestUnit, t) {}
CB_COMPONENT(NetTestBowman, t) {}
}  // namespace cb::test
