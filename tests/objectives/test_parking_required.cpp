// Which fields of the winning behaviours the content check asks for: the references a handling cannot do
// without, and not the optional ones (the finish camera rig, the next spot, the scene extras).

#include <gtest/gtest.h>

#include "engine/core/registry.hpp"
#include "game/register.hpp"
#include "tests/game/game_test_support.hpp"

namespace liftpark::test {
namespace {

class RequiredFields : public GameTest {};

TEST_F(RequiredFields, UnsetReferencesAreReportedOnlyWhereTheHandlingNeedsThem) {
  const struct {
    const char* cls;
    std::vector<const char*> required;
    std::vector<const char*> optional;
  } cases[] = {
      {"Parking_ZR61",
       {"counterBack"},
       {"cam11", "cam22", "One", "Two", "Three", "P2_L1", "P2_L2", "P2_L3", "P2_L4", "P3_L1", "P3_L2", "P3_L3",
        "P3_L4"}},
      {"Parkingtwoo_ZR61", {"FinishCam", "objcont", "counterBack"}, {"FinishCamOuter", "nextprk", "cam11", "cam22"}},
      {"MissionComplete_ZR61", {"MainCamera"}, {}},
      {"Finish_ZR61", {}, {"success"}},
      {"FinishLine_ZR61", {"clip"}, {}},
      {"ParkAnimContt", {"car", "racebtn"}, {"carbody", "elevator", "elevatormover"}},
      {"ParkAnimScript", {"truckramp", "parkanimcam"}, {"animcontent1", "racebtn", "truckramp0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls);
    const lp::ClassInfo& info = lp::Registry::global().get(c.cls);
    lp::GameObject& holder = m_engine.create_object(c.cls);
    lp::Behaviour& unset = holder.add_component(info);
    for (const char* field : c.required)
      EXPECT_EQ(lp::required_field_fault(unset, info.field(field)), "is not set") << field;
    for (const char* field : c.optional) EXPECT_EQ(lp::required_field_fault(unset, info.field(field)), "") << field;
  }
}

}  // namespace
}  // namespace liftpark::test
