#include "JsonWire.h"

#include <gtest/gtest.h>

using namespace jsonwire;

TEST(JsonWire, EncodeLineIsCompactSortedAndEscapesSolidus) {
    Json value = {{"port", "/dev/ttyACM0"}, {"event", "connected"}, {"protocolVersion", 1}};
    EXPECT_EQ(encodeLine(value), R"({"event":"connected","port":"\/dev\/ttyACM0","protocolVersion":1})");
}
