/*
 * Checks how PanelEnvironment looks values up. Each getter falls back through outer scopes to a
 * fixed default. A value set in a scope reaches only the scopes nested inside it. Change signals
 * fire only in scopes whose read value actually changed, and QSignalSpy counts those signals. A
 * test also confirms that an accessory whose object is destroyed reads back as null.
 */
#include "Panel/theme/environment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Panel/testing/recording_host.h"

namespace panel {
namespace {

TEST(PanelEnvironment, DefaultsWhereNobodySetAValue) {
  PanelEnvironment outer;
  PanelEnvironment inner(&outer);
  // Both the outermost scope and a nested scope that sets nothing must fall through to the same
  // defaults.
  for (const PanelEnvironment* env : {&outer, &inner}) {
    EXPECT_TRUE(env->modePicker());
    EXPECT_TRUE(env->devicePicker());
    EXPECT_TRUE(env->updateNowLink());
    EXPECT_EQ(env->accessory(), nullptr);
    EXPECT_EQ(env->host(), nullptr);
    EXPECT_FALSE(env->still());
    EXPECT_FALSE(env->tableOpen());
    EXPECT_EQ(env->platform(), Platform::Mac);
    EXPECT_EQ(env->platformName(), "mac");
  }
}

TEST(PanelEnvironment, InnerScopesReadOuterValuesUntilTheySetTheirOwn) {
  PanelEnvironment outer;
  PanelEnvironment dashboard(&outer);
  PanelEnvironment card(&dashboard);
  PanelEnvironment sibling(&outer);
  // The spies are made before any setter runs, so their counts include the platform change made on
  // the dashboard.
  QSignalSpy cardPlatform(&card, &PanelEnvironment::platformChanged);
  QSignalSpy siblingPlatform(&sibling, &PanelEnvironment::platformChanged);

  auto host = std::make_shared<panel::testing::RecordingHost>();
  QObject accessory;
  outer.setHost(host);
  outer.setAccessory(&accessory);
  outer.setStill(true);
  dashboard.setPlatform(Platform::Iphone);
  EXPECT_EQ(card.platform(), Platform::Iphone);
  EXPECT_EQ(card.platformName(), "iphone");
  EXPECT_EQ(sibling.platform(), Platform::Mac);  // only inside the dashboard
  EXPECT_EQ(cardPlatform.count(), 1);
  EXPECT_EQ(siblingPlatform.count(), 0);
  EXPECT_EQ(card.host(), host);
  EXPECT_EQ(card.accessory(), &accessory);
  EXPECT_TRUE(card.still());

  // A value set inside hides the outer one, and changes further out no
  // longer reach it.
  card.setStill(false);
  // These spies start after card sets its own value, so card's own change is not counted; the
  // dashboard still reads from outer and sees both outer changes.
  QSignalSpy cardStill(&card, &PanelEnvironment::stillChanged);
  QSignalSpy dashboardStill(&dashboard, &PanelEnvironment::stillChanged);
  outer.setStill(false);
  outer.setStill(true);
  EXPECT_FALSE(card.still());
  EXPECT_EQ(cardStill.count(), 0);
  EXPECT_EQ(dashboardStill.count(), 2);

  // Setting the value already read changes nothing.
  dashboard.setPlatform(Platform::Iphone);
  EXPECT_EQ(cardPlatform.count(), 1);

  // An accessory that goes away reads as none.
  {
    QObject shortLived;
    dashboard.setAccessory(&shortLived);
    EXPECT_EQ(card.accessory(), &shortLived);
  }
  // The scope keeps the accessory in a QPointer, so the destroyed object reads back as null rather
  // than as a dangling address.
  EXPECT_EQ(card.accessory(), nullptr);
}

}  // namespace
}  // namespace panel
