// The wire encodings and the frame: every kind written and read back, the exact bytes where the
// protocol fixes them, and every malformed input refused with its position.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "platform/net/Protocol.h"
#include "platform/net/Wire.h"

namespace cb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes carry no field tags, so the reads must repeat the writes in the same order and with
// the same kinds. A read of the wrong kind would shift everything after it.
TEST(Wire, EveryKindReadsBackAsWritten) {
  WireWriter w;
  w.writeInt16(-2);
  w.writePacked(0);
  // The packed values sit on the size boundaries: 127 is the largest that fits the seven payload
  // bits of one byte, 128 the first to need a second byte, and 0xffffffff fills all 32 bits in
  // five.
  w.writePacked(127);
  w.writePacked(128);
  w.writePacked(0xffffffffu);
  w.writeInt(-1);
  w.writeInt(std::numeric_limits<std::int32_t>::min());
  w.writeFloat(-1.5f);
  w.writeBool(true);
  w.writeBool(false);
  w.writeString("Player 2 unit");
  w.writeString("");
  w.writeString("等级 ");
  w.writeVec3({1, -2, 3.25f});
  w.writeColour({0, 0, 1, 1});
  // The constructor takes w first, so 0.5 is w here, although the wire puts w last. Four different
  // values make a mixed-up order show in the reads below.
  w.writeQuat(glm::quat(0.5f, 0.1f, 0.2f, 0.3f));
  w.writeNetId(70000);

  WireReader r(w.bytes());
  EXPECT_EQ(r.readInt16(), -2);
  EXPECT_EQ(r.readPacked(), 0u);
  EXPECT_EQ(r.readPacked(), 127u);
  EXPECT_EQ(r.readPacked(), 128u);
  EXPECT_EQ(r.readPacked(), 0xffffffffu);
  EXPECT_EQ(r.readInt(), -1);
  EXPECT_EQ(r.readInt(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(r.readFloat(), -1.5f);
  EXPECT_TRUE(r.readBool());
  EXPECT_FALSE(r.readBool());
  EXPECT_EQ(r.readString(), "Player 2 unit");
  EXPECT_EQ(r.readString(), "");
  EXPECT_EQ(r.readString(), "等级 ");
  EXPECT_EQ(r.readVec3(), glm::vec3(1, -2, 3.25f));
  EXPECT_EQ(r.readColour(), glm::vec4(0, 0, 1, 1));
  const glm::quat q = r.readQuat();
  // Exact comparison is right here: a float travels as its own four bytes, so nothing is rounded
  // on the way, even for 0.1.
  EXPECT_EQ(q.w, 0.5f);
  EXPECT_EQ(q.x, 0.1f);
  EXPECT_EQ(q.y, 0.2f);
  EXPECT_EQ(q.z, 0.3f);
  EXPECT_EQ(r.readNetId(), 70000u);
  // Passes only if the reads consumed every byte written, which catches a reader and writer that
  // disagree on a field's size.
  EXPECT_NO_THROW(r.expectEnd());
}

// A signed int goes through the packed encoding as its two's complement bits, with no mapping that
// keeps small negatives short. So -1 costs the full five bytes.
TEST(Wire, MinusOneTravelsAsThePackedValue4294967295) {
  WireWriter asInt, asPacked;
  asInt.writeInt(-1);
  asPacked.writePacked(4294967295u);
  EXPECT_EQ(asInt.bytes(), asPacked.bytes());
  // Four bytes carry seven bits each, 28 in all, with the top bit set to say that more follows.
  // The last carries the remaining four bits, hence 0x0f.
  EXPECT_EQ(asInt.bytes(), (Bytes{0xff, 0xff, 0xff, 0xff, 0x0f}));
  WireReader r(asInt.bytes());
  // A separate reader takes the unsigned view, since reading moves a reader on and r must still
  // start at byte 0.
  EXPECT_EQ(WireReader(asInt.bytes()).readPacked(), 4294967295u);
  EXPECT_EQ(r.readInt(), -1);
}

TEST(Wire, FixedLayouts) {
  struct Case {
    const char* what;
    std::function<void(WireWriter&)> write;
    Bytes bytes;
  };
  // Packed integers put the low seven bits first: 300 is 2 * 128 + 44, so 44 with the top bit set
  // gives 0xac, and then comes 0x02. Fixed-size numbers also go low byte first, so int16 -2, which
  // is 0xfffe, becomes fe ff. The identity quaternion has its 1 in the last four bytes.
  const Case cases[] = {
      {"packed 0", [](WireWriter& w) { w.writePacked(0); }, {0x00}},
      {"packed 127", [](WireWriter& w) { w.writePacked(127); }, {0x7f}},
      {"packed 128", [](WireWriter& w) { w.writePacked(128); }, {0x80, 0x01}},
      {"packed 300", [](WireWriter& w) { w.writePacked(300); }, {0xac, 0x02}},
      {"int16 -2", [](WireWriter& w) { w.writeInt16(-2); }, {0xfe, 0xff}},
      {"float 1", [](WireWriter& w) { w.writeFloat(1.f); }, {0x00, 0x00, 0x80, 0x3f}},
      {"bool", [](WireWriter& w) { w.writeBool(true); }, {0x01}},
      {"string", [](WireWriter& w) { w.writeString("ab"); }, {0x02, 'a', 'b'}},
      {"quaternion x y z w", [](WireWriter& w) { w.writeQuat(glm::quat(1, 0, 0, 0)); },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3f}},
  };
  for (const Case& c : cases) {
    WireWriter w;
    c.write(w);
    EXPECT_EQ(w.bytes(), c.bytes) << c.what;
  }
}

// Positions in the messages count from the start of the buffer. A field is named by its first
// byte, but a truncated packed integer by the byte that was missing.
TEST(Wire, MalformedInputIsRefusedWithWhatAndWhere) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<void(WireReader&)> read;
    const char* message;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Bytes nanBytes(4);
  std::memcpy(nanBytes.data(), &nan, 4);
  // Infinity is 0x7f800000, written low byte first.
  Bytes infBytes{0x00, 0x00, 0x80, 0x7f};
  // Worked values: in 0xff 0xff 0xff 0xff 0x1f the fifth byte holds five bits on top of 28, one
  // more than 32 allows. The length 0x81 0x04 is 1 + 4 * 128 = 513, refused for its size although
  // no text follows. In {5, 'a'} the length takes byte 0, so the text starts at byte 1.
  const Case cases[] = {
      {"empty float", {}, [](WireReader& r) { r.readFloat(); }, "truncated: a float at byte 0 needs 4 bytes, 0 left"},
      {"short float", {1, 2}, [](WireReader& r) { r.readFloat(); }, "truncated: a float at byte 0 needs 4 bytes, 2 left"},
      {"NaN", nanBytes, [](WireReader& r) { r.readFloat(); }, "a float at byte 0 is not finite"},
      {"infinity", infBytes, [](WireReader& r) { r.readFloat(); }, "a float at byte 0 is not finite"},
      {"packed without an end", {0x80, 0x80}, [](WireReader& r) { r.readPacked(); }, "truncated: a packed integer at byte 2"},
      {"packed over 32 bits", {0xff, 0xff, 0xff, 0xff, 0x1f}, [](WireReader& r) { r.readPacked(); },
       "a packed integer at byte 0 overflows 32 bits"},
      {"bool 2", {2}, [](WireReader& r) { r.readBool(); }, "a bool at byte 0 holds 2, not 0 or 1"},
      {"string past the end", {5, 'a'}, [](WireReader& r) { r.readString(); },
       "truncated: a string's bytes at byte 1 needs 5 bytes, 1 left"},
      {"string over the limit", {0x81, 0x04}, [](WireReader& r) { r.readString(); },
       "a string at byte 0 of 513 bytes is over the limit of 512"},
      {"left-over bytes", {1, 0, 7}, [](WireReader& r) { r.readBool(); r.expectEnd(); },
       "2 bytes left over at byte 1 after the last field"},
  };
  for (const Case& c : cases) {
    WireReader r(c.bytes);
    try {
      c.read(r);
      // Does not end the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": read without an error";
    } catch (const WireError& e) {
      // Looks for the expected text anywhere in the message, so the error may add words around it.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// Both sides keep the same limits, so a bad value fails where it is written and not at the peer. A
// string of exactly kMaxStringBytes is still allowed.
TEST(Wire, TheWriterRefusesWhatTheReaderWould) {
  WireWriter w;
  EXPECT_THROW(w.writeFloat(std::numeric_limits<float>::infinity()), WireError);
  EXPECT_THROW(w.writeString(std::string(kMaxStringBytes + 1, 'x')), WireError);
  EXPECT_NO_THROW(w.writeString(std::string(kMaxStringBytes, 'x')));
}

TEST(Frame, LengthIsCompletedOnSendAndCheckedOnReceipt) {
  WireWriter w = beginMessage(MessageKind::Command, -1522095447, 7);
  EXPECT_EQ(w.bytes()[0], 0);  // written as 0 ...
  w.writeInt(3);
  finishFrame(w);  // ... completed when sent
  // The length is a 16-bit number with its low byte first, put together by hand here so that the
  // check does not lean on the reader.
  const std::int16_t length = std::int16_t(w.bytes()[0] | (w.bytes()[1] << 8));
  // The length counts the kind byte and the body but not its own two bytes.
  EXPECT_EQ(std::size_t(length), w.size() - 2);
  EXPECT_EQ(w.bytes()[2], 5);  // kind 5 for a command

  FrameHeader h = readFrame(w.bytes());
  EXPECT_EQ(h.kind, 5);
  // readFrame has already taken the length and the kind, so the body starts with the values given
  // to beginMessage, followed by the 3 written afterwards.
  EXPECT_EQ(h.body.readInt(), -1522095447);
  EXPECT_EQ(h.body.readNetId(), 7u);
  EXPECT_EQ(h.body.readInt(), 3);
  EXPECT_TRUE(h.body.atEnd());

  Bytes cut = w.bytes();
  // The length must match the buffer exactly: one byte too few and one too many are both refused.
  cut.pop_back();
  EXPECT_THROW(readFrame(cut), WireError);
  Bytes padded = w.bytes();
  padded.push_back(0);
  EXPECT_THROW(readFrame(padded), WireError);
  // A single byte cannot even hold the two-byte length.
  EXPECT_THROW(readFrame(Bytes{0}), WireError);
  EXPECT_THROW(readFrame(Bytes(kMaxMessageBytes + 1, 0)), WireError);

  WireWriter big = beginFrame(MessageKind::Rpc);
  // The body alone fills the limit, so the frame's own header takes it over. Writing is allowed to
  // go that far; the size is judged in finishFrame.
  big.writeBytes(Bytes(kMaxMessageBytes, 0));
  EXPECT_THROW(finishFrame(big), WireError);
}

TEST(Frame, KindTableKeepsItsNumbers) {
  // Append only: these numbers are on the wire.
  EXPECT_EQ(int(MessageKind::Hello), 1);
  EXPECT_EQ(int(MessageKind::Rpc), 2);
  EXPECT_EQ(int(MessageKind::Welcome), 3);
  EXPECT_EQ(int(MessageKind::Refusal), 4);
  EXPECT_EQ(int(MessageKind::Command), 5);
  EXPECT_EQ(int(MessageKind::Spawn), 6);
  EXPECT_EQ(int(MessageKind::Destroy), 7);
  EXPECT_EQ(int(MessageKind::Authority), 8);
  EXPECT_EQ(int(MessageKind::StateUpdate), 9);
  // 0 and 10 lie just outside the range 1 to 9, so a kind added at the end must also move the
  // upper check.
  EXPECT_FALSE(isKnownKind(0));
  EXPECT_FALSE(isKnownKind(10));
}

}  // namespace
}  // namespace cb
