// The radio parses our bytes with its own schema: a field declared with the
// wrong wire type is not an error there, it is silently lost. These cases pin
// the encoding of the fields where a plausible declaration would be wrong.

#include "Tarnwick/proto/meshtastic.pb.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// Turns bytes into lowercase hexadecimal, two digits per byte with the high nibble first, so 0xAC
// becomes "ac" and expected encodings can be written as text.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

// One field case: a readable name, a function that builds and serializes a message, and the hex
// its bytes must match.
struct WireCase {
    const char* name;
    std::function<std::string()> encode;
    const char* expected;
};

// Googletest finds this overload by argument lookup and prints a failing case by its name rather
// than by its raw bytes.
void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

class SchemaWire : public testing::TestWithParam<WireCase> {};

TEST_P(SchemaWire, EncodesLikeTheRadio) {
    EXPECT_EQ(hex(GetParam().encode()), GetParam().expected);
}

// The last argument names each instantiated test after its case, so the names must stay unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, SchemaWire,
    testing::Values(
        // Oneof members are written even when zero or false.
        WireCase{"HandshakeIdZero",
                 [] {
                     meshtastic::ToRadio m;
                     m.set_want_config_id(0);
                     return m.SerializeAsString();
                 },
                 "1800"},
        WireCase{"HandshakeIdIsAVarint",
                 [] {
                     meshtastic::ToRadio m;
                     // The largest 32-bit value takes five varint bytes, since each byte carries
                     // seven bits; a fixed-width encoding would take four.
                     m.set_want_config_id(0xFFFFFFFF);
                     return m.SerializeAsString();
                 },
                 "18ffffffff0f"},
        WireCase{"RebootedFalse",
                 [] {
                     meshtastic::FromRadio m;
                     // A false value shows up in the output only because the field is set with
                     // presence; a plain scalar left at false would write nothing.
                     m.set_rebooted(false);
                     return m.SerializeAsString();
                 },
                 "4000"},
        WireCase{"PacketAddressesAndIdAreFixed32",
                 [] {
                     meshtastic::MeshPacket m;
                     m.set_from(1);
                     m.set_to(0xFFFFFFFF);
                     m.set_id(5);
                     m.set_rx_snr(1.0f);
                     m.set_priority(meshtastic::MeshPacket::RELIABLE);
                     return m.SerializeAsString();
                 },
                 "0d0100000015ffffffff3505000000450000803f5846"},
        WireCase{"DataPortAndRequestId",
                 [] {
                     meshtastic::Data m;
                     m.set_portnum(meshtastic::ADMIN_APP);
                     m.set_want_response(true);
                     m.set_request_id(5);
                     return m.SerializeAsString();
                 },
                 "080618013505000000"},
        WireCase{"PositionSignedFixedZigzagAndPresentZeros",
                 [] {
                     meshtastic::Position m;
                     m.set_latitude_i(-1);
                     m.set_longitude_i(0);
                     m.set_altitude(0);
                     // Under zigzag encoding, -1 becomes the small varint 1, where a plain int32
                     // -1 would take ten bytes. The zeros set just above must still appear.
                     m.set_altitude_hae(-1);
                     return m.SerializeAsString();
                 },
                 "0dffffffff150000000018004801"},
        WireCase{"NodeRecordNumberLastHeardAndZeroHops",
                 [] {
                     meshtastic::NodeInfo m;
                     m.set_num(300);
                     m.set_last_heard(2);
                     m.set_hops_away(0);
                     // Setting a zero battery level still creates the nested metrics message, so
                     // the message is written even with only a zero inside.
                     m.mutable_device_metrics()->set_battery_level(0);
                     m.mutable_device_metrics()->set_voltage(4.1f);
                     return m.SerializeAsString();
                 },
                 "08ac022d02000000320708001533338340" "4800"},
        WireCase{"AdminSetConfigWithPasskey",
                 [] {
                     meshtastic::AdminMessage m;
                     auto* lora = m.mutable_set_config()->mutable_lora();
                     lora->set_region(meshtastic::Config::LoRaConfig::EU_868);
                     // A negative plain int32 is written as a ten-byte varint, with the sign
                     // extended to 64 bits.
                     lora->set_tx_power(-1);
                     // Two entries of a repeated field, so the expected bytes fix whether they go
                     // out packed or with one tag each.
                     lora->add_ignore_incoming(1);
                     lora->add_ignore_incoming(2);
                     m.set_session_passkey("a");
                     return m.SerializeAsString();
                 },
                 "92021432123803" "50ffffffffffffffffff01" "ba06020102" "aa060161"},
        WireCase{"AdminConfigRequest",
                 [] {
                     meshtastic::AdminMessage m;
                     m.set_get_config_request(meshtastic::AdminMessage::LORA_CONFIG);
                     return m.SerializeAsString();
                 },
                 "2805"}),
    [](const testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

TEST(SchemaEnums, HardwareModelIsOpenAndComplete) {
    const auto* models = meshtastic::HardwareModel_descriptor();
    // 145 values means every number from 0 to 143 plus 255, which the lookup and the loop below
    // check one by one.
    EXPECT_EQ(models->value_count(), 145);
    EXPECT_EQ(meshtastic::HardwareModel_Name(meshtastic::HELTEC_V3), "HELTEC_V3");
    EXPECT_EQ(models->FindValueByNumber(255)->name(), "PRIVATE_HW");
    for (int n = 0; n <= 143; ++n) EXPECT_NE(models->FindValueByNumber(n), nullptr) << n;

    // A model newer than this schema is kept as its number.
    meshtastic::User user;
    // These bytes carry a model number the enumeration does not declare. The open enum keeps it,
    // so hw_model reads back as 300.
    ASSERT_TRUE(user.ParseFromString(std::string("\x28\xac\x02", 3)));
    EXPECT_EQ(static_cast<int>(user.hw_model()), 300);
}

}  // namespace
