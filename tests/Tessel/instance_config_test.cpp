// FileTools::getInstanceConfig: map configuration files through the engine's search paths.
#include <gtest/gtest.h>

#include <string>

#include "CCFileUtils.h"
#include "FileTools.h"
#include "ProtocolPacket.h"

// Gives each test its own FileTools and puts the test data directory on the engine's search path.
// The file utilities are a shared object, so TearDown purges them to keep the added path from
// leaking into later tests.
class InstanceConfig : public ::testing::Test {
protected:
    void SetUp() override {
        cocos2d::CCFileUtils::sharedFileUtils()->addSearchPath(BM_TEST_DATA_DIR "/");
    }
    void TearDown() override { cocos2d::CCFileUtils::purgeFileUtils(); }
    FileTools tools;
};

TEST_F(InstanceConfig, LoadsTheWholeFileIntoAPacket) {
    ProtocolPacket* packet = tools.getInstanceConfig("town");
    ASSERT_NE(packet, nullptr);
    // The ten bytes are an int of 4, a short of 2 and a string of 4, read in that order.
    EXPECT_EQ(packet->size(), 10u);
    EXPECT_EQ(packet->readInt(), 1);
    EXPECT_EQ(packet->readShort(), 2);
    EXPECT_EQ(packet->readString(4), "abcd");
    packet->release();
}

TEST_F(InstanceConfig, TwoCallsGiveIndependentPackets) {
    ProtocolPacket* a = tools.getInstanceConfig("town");
    ProtocolPacket* b = tools.getInstanceConfig("town");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Reading an int takes 4 bytes off this packet only: it drops from 10 to 6 while the other
    // keeps 10, so the packets share no read position.
    a->readInt();
    EXPECT_EQ(a->size(), 6u);
    EXPECT_EQ(b->size(), 10u);
    a->release();
    b->release();
}

TEST_F(InstanceConfig, MissingOrEscapingNamesGiveNil) {
    EXPECT_EQ(tools.getInstanceConfig("nowhere"), nullptr);
    EXPECT_EQ(tools.getInstanceConfig(nullptr), nullptr);
    EXPECT_EQ(tools.getInstanceConfig("../Terrain/town"), nullptr);
    EXPECT_EQ(tools.getInstanceConfig("/etc/passwd"), nullptr);
}
