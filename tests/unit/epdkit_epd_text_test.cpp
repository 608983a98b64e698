// EPD records and EPD text: what the reader accepts and refuses, the normalised form it writes,
// decode(encode(r)) == r, and the record, operation and operand operations.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tests/support/epdkit_setup.h"

using kit_support::Encoded;
using kit_support::FreshKit;
using kit_support::Normalised;

namespace {

constexpr const char* kEmpty = "8/8/8/8/8/8/8/8 w - -";
constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Each row is decoded and encoded again. The accepted rows fix the normal form: blanks collapse,
// the colour becomes lower case, and operations are sorted by opcode in byte order, so Am comes
// before am. Operands of bm and am are sorted, but those of pv keep their order because a line of
// play depends on it. Equal opcodes, such as the two zz, stay in the order read.
TEST(EpdText, DecodeAndEncodeTable) {
  const struct {
    const char* text;
    const char* encoded;  // "null" when refused
  } cases[] = {
      {kEmpty, kEmpty},
      {kStart, kStart},
      {"  \t rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR   w\tKQkq  -  \n", kStart},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;"},
      {"4k3/8/8/8/8/8/8/4K3 W - -", "4k3/8/8/8/8/8/8/4K3 w - -"},
      {"4k3/8/8/8/8/8/8/4K3 B - -", "4k3/8/8/8/8/8/8/4K3 b - -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w kq -", "r3k2r/8/8/8/8/8/8/R3K2R w kq -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", "r3k2r/8/8/8/8/8/8/R3K2R w Kq -"},
      {"4k3/8/8/8/8/8/8/4K3 w - e3", "4k3/8/8/8/8/8/8/4K3 w - e3"},
      {"4k3/8/8/8/8/8/8/4K3 w - E3", "4k3/8/8/8/8/8/8/4K3 w - e3"},
      {"4k3/8/8/8/8/8/8/4K3 w - a8", "4k3/8/8/8/8/8/8/4K3 w - a8"},
      {"4k3/8/8/8/8/8/8/4K3 w - - noop;", "4k3/8/8/8/8/8/8/4K3 w - - noop;"},
      {"4k3/8/8/8/8/8/8/4K3 w - - bm Nf3 Nc3;", "4k3/8/8/8/8/8/8/4K3 w - - bm Nc3 Nf3;"},
      {"4k3/8/8/8/8/8/8/4K3 w - - id \"x\"; bm e4;", "4k3/8/8/8/8/8/8/4K3 w - - bm e4; id \"x\";"},
      {"4k3/8/8/8/8/8/8/4K3 w - - pv e4 d5 c4;", "4k3/8/8/8/8/8/8/4K3 w - - pv e4 d5 c4;"},
      {"4k3/8/8/8/8/8/8/4K3 w - - c0 \"a b  c\";", "4k3/8/8/8/8/8/8/4K3 w - - c0 \"a b  c\";"},
      {"4k3/8/8/8/8/8/8/4K3 w - - c0 \"\";", "4k3/8/8/8/8/8/8/4K3 w - - c0 \"\";"},
      {"4k3/8/8/8/8/8/8/4K3 w - - c0 \"a\"\"b\";", "4k3/8/8/8/8/8/8/4K3 w - - c0 \"a\" \"b\";"},
      {"4k3/8/8/8/8/8/8/4K3 w - - c0 a\"b;", "4k3/8/8/8/8/8/8/4K3 w - - c0 a\"b;"},
      {"4k3/8/8/8/8/8/8/4K3 w - - c0 \";\"; c1 x;", "4k3/8/8/8/8/8/8/4K3 w - - c0 \";\"; c1 x;"},
      {"4k3/8/8/8/8/8/8/4K3 w - - zz 1;zz 2; aa 3 ;", "4k3/8/8/8/8/8/8/4K3 w - - aa 3; zz 1; zz 2;"},
      {"4k3/8/8/8/8/8/8/4K3 w - - draw_offer;", "4k3/8/8/8/8/8/8/4K3 w - - draw_offer;"},
      {"4k3/8/8/8/8/8/8/4K3 w - - am b c a; Am z y;", "4k3/8/8/8/8/8/8/4K3 w - - Am z y; am a b c;"},
      // Refused.
      {"", "null"},
      {"   \n", "null"},
      {"8/8/8/8/8/8/8 w - -", "null"},
      {"8/8/8/8/8/8/8/8/8 w - -", "null"},
      {"9/8/8/8/8/8/8/8 w - -", "null"},
      {"p8/8/8/8/8/8/8/8 w - -", "null"},
      {"0p7/8/8/8/8/8/8/8 w - -", "null"},
      {"44p/8/8/8/8/8/8/8 w - -", "null"},
      {"7/8/8/8/8/8/8/8 w - -", "null"},
      {"8/8/8/8/8/8/8/8/ w - -", "null"},
      {"8/8/8/8/8/8/8/8w - -", "null"},
      {"8/8/8/8/8/8/8/8", "null"},
      {"8/8/8/8/8/8/8/8 ", "null"},
      {"8/8/8/8/8/8/8/x7 w - -", "null"},
      {"8/8/8/8/8/8/8/8 x - -", "null"},
      {"8/8/8/8/8/8/8/8 wb - -", "null"},
      {"8/8/8/8/8/8/8/8 w", "null"},
      {"8/8/8/8/8/8/8/8 w qk -", "null"},
      {"8/8/8/8/8/8/8/8 w kQ -", "null"},
      {"8/8/8/8/8/8/8/8 w KQkqK -", "null"},
      {"8/8/8/8/8/8/8/8 w KK -", "null"},
      {"8/8/8/8/8/8/8/8 w -K -", "null"},
      {"8/8/8/8/8/8/8/8 w K", "null"},
      {"8/8/8/8/8/8/8/8 w -", "null"},
      {"8/8/8/8/8/8/8/8 w - e9", "null"},
      {"8/8/8/8/8/8/8/8 w - i3", "null"},
      {"8/8/8/8/8/8/8/8 w - e", "null"},
      {"8/8/8/8/8/8/8/8 w - e33", "null"},
      {"8/8/8/8/8/8/8/8 w - --", "null"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "null"},
      {"8/8/8/8/8/8/8/8 w - - bm", "null"},
      {"8/8/8/8/8/8/8/8 w - - bm ", "null"},
      {"8/8/8/8/8/8/8/8 w - - bm e4", "null"},
      {"8/8/8/8/8/8/8/8 w - - bm e4 ", "null"},
      {"8/8/8/8/8/8/8/8 w - - c0 \"open;", "null"},
      {"8/8/8/8/8/8/8/8 w - - c0 \"x\"", "null"},
      {"8/8/8/8/8/8/8/8 w - - ;", "null"},
      {"8/8/8/8/8/8/8/8 w - - -x 1;", "null"},
      {"8/8/8/8/8/8/8/8 w - - bm e4; \"x\";", "null"},
  };
  for (const auto& c : cases) {
    // The brackets in the message show leading and trailing blanks, which are the whole point of
    // some rows.
    EXPECT_EQ(Normalised(c.text), c.encoded) << "[" << c.text << "]";
    // What was written reads back as the same record: decode(encode(r)) == r.
    if (strcmp(c.encoded, "null")) {
      EXPECT_EQ(Normalised(c.encoded), c.encoded);
    }
  }
}

// decode(encode(r)) == r field by field, also for the board nibbles and operand kinds.
TEST(EpdText, DecodeOfEncodeGivesTheSameRecord) {
  // Opcodes stand in ascending order within each text. The encoder writes them sorted, so in
  // another order the walk below could pair unlike operations.
  const char* const texts[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - bm Qxe2; c0 \"a b\"; id \"kiwi\";",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - e3 acd 3; noop;",
      "4k3/8/8/8/8/8/8/4K3 b - - pv e1d1 e8d8 \"\";",
  };
  for (const char* text : texts) {
    EPDRecord* first = EPDDecode(text);
    ASSERT_NE(first, nullptr) << text;
    char* encoded = EPDEncode(first);
    EPDRecord* second = EPDDecode(encoded);
    ASSERT_NE(second, nullptr) << encoded;
    // 32 bytes hold the 64 squares, two to a byte.
    EXPECT_EQ(memcmp(first->packed_board, second->packed_board, 32), 0);
    EXPECT_EQ(first->active_colour, second->active_colour);
    EXPECT_EQ(first->castling, second->castling);
    EXPECT_EQ(first->ep_target, second->ep_target);
    const EPDOperation* a = first->operation_head;
    const EPDOperation* b = second->operation_head;
    // The walk stops at the end of the shorter list, so the check after it must show that both
    // pointers are null. A longer list leaves one of them set.
    for (; a && b; a = a->next, b = b->next) {
      EXPECT_STREQ(a->opcode, b->opcode);
      const EPDOperand* x = a->operand_head;
      const EPDOperand* y = b->operand_head;
      for (; x && y; x = x->next, y = y->next) {
        // Kind 0 is a quoted text and kind 1 a bare symbol. The texts alone would still match if
        // the encoder dropped the quotes.
        EXPECT_EQ(x->operand_kind, y->operand_kind);
        EXPECT_STREQ(x->operand_text, y->operand_text);
      }
      EXPECT_EQ(x, y);
    }
    EXPECT_EQ(a, b);
    // The encoded text belongs to the caller and goes back through EPDMemoryRelease, the records
    // through EPDReleaseRecord.
    EPDMemoryRelease(encoded);
    EPDReleaseRecord(first);
    EPDReleaseRecord(second);
  }
}

TEST(EpdText, PackedBoardAndNewRecord) {
  EPDRecord* fresh = EPDNewRecord();
  // An empty square is the nibble 12 (0xC), so a byte with two empty squares is 0xCC.
  for (uint8_t byte : fresh->packed_board) EXPECT_EQ(byte, 0xCC);
  // 2 is the value before any side is set; a decoded "b" gives 1, as checked below.
  EXPECT_EQ(fresh->active_colour, 2);
  EXPECT_EQ(fresh->castling, 0);
  // Squares count from a1 = 0, so "no target" needs a value outside the board.
  EXPECT_EQ(fresh->ep_target, -1);
  EXPECT_EQ(fresh->operation_head, nullptr);
  EPDReleaseRecord(fresh);
  // The reader checks form only: e3 is accepted as en passant target although the board has no
  // pawn.
  EPDRecord* record = EPDDecode("4k3/8/8/8/8/8/8/RN2K3 b Q e3");
  ASSERT_NE(record, nullptr);
  // A square's byte is its number divided by two, with the even square in the low nibble. So a1
  // (0) and b1 (1) share byte 0, and e8 (60) is the low half of byte 30.
  EXPECT_EQ(record->packed_board[0], 0x13);  // a1 white rook (3), b1 white knight (1)
  EXPECT_EQ(record->packed_board[30], 0xCB);  // e8 black king (11) in the low nibble, f8 empty
  EXPECT_EQ(record->active_colour, 1);
  EXPECT_EQ(record->castling, 2);
  // e3 is rank index 2 and file index 4: 2 * 8 + 4 = 20.
  EXPECT_EQ(record->ep_target, 20);
  EPDReleaseRecord(record);
}

// A text longer than the longest line read is refused; malformed texts built from a valid line
// by cutting and changing bytes never overrun (checked under the address sanitizer).
TEST(EpdText, LongAndMangledTexts) {
  std::string line = std::string(kStart) + " c0 \"";
  // The 2 leaves room for the closing quote and semicolon, so the line is exactly kEPDTextLimit
  // characters long.
  line += std::string(kEPDTextLimit - line.size() - 2, 'x') + "\";";
  ASSERT_EQ(line.size(), static_cast<size_t>(kEPDTextLimit));
  EXPECT_NE(Normalised(line.c_str()), "null");
  // The extra x goes inside the quotes, so the line stays well formed and only its length can
  // cause the refusal.
  line.insert(line.size() - 2, "x");
  EXPECT_EQ(Normalised(line.c_str()), "null");

  const std::string valid = std::string(kStart) + " bm e4 \"d4\"; id \"a;b\"; c0 x\"y;";
  // A fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
  uint32_t seed = 7;
  for (int round = 0; round < 3000; round++) {
    // The length runs from 0 to the whole line; the first round, with seed 7, keeps "rnbqkbn". An
    // empty text skips the changes below, where the remainder by its size would divide by zero.
    std::string text = valid.substr(0, seed % (valid.size() + 1));
    seed = seed * 1103515245u + 12345u;
    for (int k = 0; k < 3 && !text.empty(); k++) {
      // The remainder 11 matches the eleven characters of the list, so its closing null is never
      // picked.
      text[seed % text.size()] = static_cast<char>(" ;\"/-8kKw\tx"[(seed >> 8) % 11]);
      seed = seed * 1103515245u + 12345u;
    }
    EPDRecord* record = EPDDecode(text.c_str());
    if (record) {
      // Whatever was read writes out and reads back unchanged.
      const std::string once = Encoded(record);
      EXPECT_EQ(Normalised(once.c_str()), once);
      EPDReleaseRecord(record);
    }
  }
}

TEST(EpdRecords, OperationsAndOperands) {
  FreshKit();
  EPDRecord* record = EPDDecode("4k3/8/8/8/8/8/8/4K3 w - - acd 1; acd 2; id \"x\";");
  ASSERT_NE(record, nullptr);
  // The first acd is replaced, the second kept; the new one stands last until normalised.
  EPDAddIntegerOperation(record, kOpcodeAcd, INT32_MIN);
  // The list is read directly here, because the encoder's output is sorted and would hide where
  // the new operation was put.
  std::string order;
  for (const EPDOperation* o = record->operation_head; o; o = o->next)
    order += std::string(o->opcode) + "=" + o->operand_head->operand_text + " ";
  EXPECT_EQ(order, "acd=2 id=x acd=-2147483648 ");
  // The sort keeps equal opcodes in list order: acd 2 stays ahead of the later, smaller value.
  EXPECT_EQ(Encoded(record), "4k3/8/8/8/8/8/8/4K3 w - - acd 2; acd -2147483648; id \"x\";");
  EPDSetSymbolOperation(record, kOpcodeRefreq, EPDRefreqName(2));
  EXPECT_STREQ(EPDLocateOpcode(record, kOpcodeRefreq)->operand_head->operand_text, "sign_on");
  EXPECT_EQ(EPDLocateOpcode(record, kOpcodeRefreq)->operand_head->operand_kind, 1);
  // Two acd, id and refreq.
  EXPECT_EQ(EPDCountOperations(record), 4);
  // Each call removes one acd, so two calls are needed before the third finds none.
  EPDDeleteOperation(record, kOpcodeAcd);
  EPDDeleteOperation(record, kOpcodeAcd);
  EPDDeleteOperation(record, kOpcodeAcd);  // none left: nothing happens
  EXPECT_EQ(EPDCountOperations(record), 2);
  // Opcodes are compared with case.
  EXPECT_EQ(EPDLocateOperation(record, "ID"), nullptr);

  EPDOperation* id = EPDLocateOperation(record, "id");
  EPDOperation* copy = EPDCopyOperation(id);
  EPDAppendOperand(copy, EPDNewIntegerOperand(42));
  EXPECT_EQ(EPDCountOperands(copy), 2);
  EXPECT_EQ(EPDLocateOperand(copy, "42")->operand_kind, 1);
  EXPECT_EQ(EPDLocateOperand(copy, "x")->operand_kind, 0);
  // The whole text must match; "4" is only the start of "42".
  EXPECT_EQ(EPDLocateOperand(copy, "4"), nullptr);
  EPDSetOperandText(copy->operand_head, "y");
  EXPECT_STREQ(id->operand_head->operand_text, "x");  // the copy holds texts of its own
  EPDOperand* last = copy->operand_tail;
  // Unlinking comes before the release, or the list would still point at freed memory. It must
  // also move the tail back to the remaining operand.
  EPDUnlinkOperand(copy, last);
  EPDReleaseOperand(last);
  EXPECT_EQ(copy->operand_head, copy->operand_tail);
  // From here the record owns the copy, so the test does not release it separately. It is appended
  // after refreq, and the encoder sorts it in behind the first id.
  EPDAppendOperation(record, copy);
  EXPECT_EQ(Encoded(record), "4k3/8/8/8/8/8/8/4K3 w - - id \"x\"; id \"y\"; refreq sign_on;");

  // Copying a position leaves the operations behind.
  EPDRecord* position = EPDCopyPosition(record);
  EXPECT_EQ(Encoded(position), "4k3/8/8/8/8/8/8/4K3 w - -");
  EPDClearOperations(record);
  EXPECT_EQ(record->operation_head, nullptr);
  EXPECT_EQ(record->operation_tail, nullptr);
  EPDReleaseRecord(position);
  EPDReleaseRecord(record);
  EPDReleaseRecord(nullptr);
  EPDReleaseOperation(nullptr);
  EPDReleaseOperand(nullptr);

  EXPECT_STREQ(EPDOpcodeName(kOpcodeDrawReject), "draw_reject");
  EXPECT_STREQ(EPDOpcodeName(kOpcodeV9), "v9");
  EXPECT_STREQ(EPDOpcodeName(kOpcodeTs), "ts");
  EXPECT_STREQ(EPDRefcomName(6), "reset");
  // A new operand has neither kind nor text, and must be releasable in that state.
  EPDOperand* fresh = EPDNewOperand();
  EXPECT_EQ(fresh->operand_kind, -1);
  EXPECT_EQ(fresh->operand_text, nullptr);
  EPDReleaseOperand(fresh);
}

TEST(EpdRecords, TagPairsFromPtp) {
  FreshKit();
  EPDGame* game = EPDNewGame();
  // The operands are read as name and value pairs: nine of them make four pairs and leave Site
  // over. Foo is no known tag, yet the pairs after it are still applied. Values may be quoted or
  // bare.
  EPDRecord* record = EPDDecode(
      "4k3/8/8/8/8/8/8/4K3 w - - ptp Event \"Spring Open\" Foo bar White Fischer Result \"0-1\" Site;");
  ASSERT_NE(record, nullptr);
  EPDApplyTagPairs(game, record);
  EXPECT_STREQ(EPDGameTag(game, 0), "Spring Open");
  EXPECT_STREQ(EPDGameTag(game, 4), "Fischer");
  EXPECT_STREQ(EPDGameTag(game, 6), "0-1");
  EXPECT_STREQ(EPDGameTag(game, 1), "");  // a last name without a value is ignored
  EPDApplyTagPairs(game, nullptr);
  EPDReleaseRecord(record);
  EPDDestroyGame(game);
}

TEST(EpdText, LetterTests) {
  EXPECT_TRUE(EPDSameLetter('Q', 'q'));
  EXPECT_FALSE(EPDSameLetter('Q', 'K'));
  EXPECT_EQ(EPDPieceLetterIndex('n'), 1);
  EXPECT_EQ(EPDPieceLetterIndex('x'), -1);
  EXPECT_EQ(EPDColourLetterIndex('B'), 1);
  EXPECT_EQ(EPDFileLetterIndex('H'), 7);
  EXPECT_EQ(EPDRankLetterIndex('9'), -1);
  // The null character needs a test of its own: a strchr search would find it as the end of the
  // letter list.
  EXPECT_FALSE(EPDIsRankLetter('\0'));
  // 0xD0 is 'P' with the top bit set, and negative where char is signed, so it must be neither
  // masked to a letter nor used as a table index.
  EXPECT_FALSE(EPDIsPieceLetter(static_cast<char>(0xD0)));
}

}  // namespace
