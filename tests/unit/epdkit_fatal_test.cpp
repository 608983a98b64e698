// The EPD Kit's fatal errors: one line on standard error, exit code 1, every stream flushed, and
// no exit handler or destructor run on the way out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tests/support/epdkit_setup.h"

using kit_support::FrameMove;
using kit_support::FreshKit;
using kit_support::SetKit;

namespace {

// A file named after the test process: the dying child (started afresh by the death test)
// names it from its parent's process id.
std::string TempPath(const char* name, pid_t process) {
  return std::string("/tmp/tolvin_kit_fatal_") + std::to_string(process) + "_" + name;
}

std::string FileText(const std::string& path) {
  std::string text;
  if (FILE* file = fopen(path.c_str(), "r")) {
    for (int c; (c = fgetc(file)) != EOF;) text += static_cast<char>(c);
    fclose(file);
  }
  return text;
}

std::string marker_path;
void WriteMarker() {
  if (FILE* file = fopen(marker_path.c_str(), "w")) {
    fputs("ran", file);
    fclose(file);
  }
}

struct MarkerOnDestruction {
  ~MarkerOnDestruction() { WriteMarker(); }
};

void* NoMemory(size_t) { return nullptr; }

// Plays the four moves (from, to) in turn without end, generating before each.
[[noreturn]] void ShuffleForever(const char* epd, const char* const (&cycle)[4][2]) {
  EPDKitStartup();
  SetKit(epd);
  for (int ply = 0;; ply++) {
    EPDGeneratePL();
    EPDMove* move = FrameMove(cycle[ply % 4][0], cycle[ply % 4][1]);
    current_frame.current_move = move;
    EPDExecute(move);
  }
}

TEST(KitFatal, MessageFlushAndNoExitHandlers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string output = TempPath("output", getpid());
  const std::string marker = TempPath("marker", getpid());
  remove(output.c_str());
  remove(marker.c_str());
  EXPECT_EXIT(
      {
        marker_path = TempPath("marker", getppid());
        static MarkerOnDestruction on_destruction;
        atexit(WriteMarker);
        FILE* file = fopen(TempPath("output", getppid()).c_str(), "w");
        fputs("written before the error", file);  // still in the stream's buffer
        EPDFatal("something went wrong");
      },
      testing::ExitedWithCode(1), "^EPD Fatal error: something went wrong\\.\n$");
  EXPECT_EQ(FileText(output), "written before the error");
  EXPECT_EQ(FileText(marker), "");
  remove(output.c_str());
  remove(marker.c_str());
}

TEST(KitFatal, Table) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    void (*body)();
    const char* message;
  } cases[] = {
      {"memory",
       [] {
         epd_allocation_override = NoMemory;
         EPDMemoryGrab(16);
       },
       "^EPD Fatal error: EPDMemoryGrab\\.\n$"},
      {"string",
       [] {
         epd_allocation_override = NoMemory;
         EPDStringGrab("text");
       },
       "^EPD Fatal error: EPDMemoryGrab\\.\n$"},
      {"operand kind",
       [] {
         EPDKitStartup();
         EPDRecord* record = EPDDecode("8/8/8/8/8/8/8/8 w - -");
         EPDOperation* operation = EPDNewOperationNamed("c0");
         EPDAppendOperand(operation, EPDNewOperand());
         EPDAppendOperation(record, operation);
         EPDEncode(record);
       },
       "^Switch fault detected\\.\nEPD Fatal error: EPDEncode\\.\n$"},
      {"opcode index", [] { EPDOpcodeName(51); },
       "^Switch fault detected\\.\nEPD Fatal error: EPDOpcodeName\\.\n$"},
      {"san overflow",
       [] {
         san_length = 0;
         for (int i = 0; i < 16; i++) EPDSANEncodeChar('x');
       },
       "^EPD Fatal error: EPDSANEncodeChar: overflow\\.\n$"},
      {"move history",
       [] {
         // Knights out and back: the 512th move on the stacks overflows them.
         static const char* const kCycle[4][2] = {{"g1", "f3"}, {"g8", "f6"}, {"f3", "g1"}, {"f6", "g8"}};
         ShuffleForever("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kCycle);
       },
       "^EPD Fatal error: EPDExecute: played move history overflow\\.\n$"},
      {"move tree",
       [] {
         // Queens out and back: frames of about 45 moves fill the tree before the stacks.
         static const char* const kCycle[4][2] = {{"b1", "b2"}, {"b8", "b7"}, {"b2", "b1"}, {"b7", "b8"}};
         ShuffleForever("qq6/8/7k/8/8/7K/8/QQ6 w - -", kCycle);
       },
       "^EPD Fatal error: EPDGeneratePL: move tree size safety limit exceeded\\.\n$"},
      {"move not found",
       [] {
         EPDKitStartup();
         const EPDMove move = {0, 12, 36, kKitWhitePawn, kKitEmpty, kKitOrdinary};  // e2-e5
         EPDExecuteUpdate(&move);
       },
       "^EPD Fatal error: EPDExecuteUpdate: can't find move\\.\n$"},
  };
  for (const auto& c : cases) EXPECT_EXIT(c.body(), testing::ExitedWithCode(1), c.message) << c.name;
}

}  // namespace
