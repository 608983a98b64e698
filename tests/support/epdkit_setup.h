// EPD Kit set-up shared by the kit tests: a fresh kit, positions from EPD text, moves by squares.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "epdkit/epdkit.h"

namespace kit_support {

// A fresh kit at the initial position with its legal moves generated.
inline void FreshKit() { EPDKitStartup(); }

// Sets the kit position from the first four EPD fields (and any operations) and generates its
// legal moves; false when the text does not decode.
inline bool SetKit(const std::string& epd) {
  EPDRecord* record = EPDDecode(epd.c_str());
  if (!record) return false;
  EPDSetBoardFromRecord(record);
  EPDReleaseRecord(record);
  EPDGenerate();
  return true;
}

inline int Square(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// The legal move of the current frame from one square to another (the given special for
// promotions), or null.
inline EPDMove* FrameMove(const char* from, const char* to, int special = -1) {
  for (int i = 0; i < current_frame.move_count; i++) {
    EPDMove* m = current_frame.first_move + i;
    if (m->from_square == Square(from) && m->to_square == Square(to) &&
        (special < 0 || m->special == special))
      return m;
  }
  return nullptr;
}

inline std::string San(const EPDMove* move) {
  char text[kSANSize];
  EPDSANEncode(move, text);
  return text;
}

// The canonical SAN of every legal move of the current frame, in frame order.
inline std::vector<std::string> FrameSan() {
  std::vector<std::string> texts;
  for (int i = 0; i < current_frame.move_count; i++) texts.push_back(San(current_frame.first_move + i));
  return texts;
}

// An EPD text as a std::string (the heap text released).
inline std::string Encoded(EPDRecord* record) {
  char* text = EPDEncode(record);
  std::string copy = text;
  EPDMemoryRelease(text);
  return copy;
}

// The text decoded and encoded again; "null" when it does not decode.
inline std::string Normalised(const char* text) {
  EPDRecord* record = EPDDecode(text);
  if (!record) return "null";
  std::string out = Encoded(record);
  EPDReleaseRecord(record);
  return out;
}

}  // namespace kit_support
