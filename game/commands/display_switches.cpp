// The output switches: thinking output, chess-server kibitz and whisper levels and channel, move
// notation, line length, noise threshold, bell, console colours, batch mode and spoken output.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"
#include "platform/platform.h"

int batch_mode = 0;
int alarm_char = 7;
int speech_on = 0;

int PostCommand(search_block*) {
  post_on = 1;
  return 1;
}

int NopostCommand(search_block*) {
  post_on = 0;
  return 1;
}

int KibitzCommand(search_block*) {
  if (word_count < 2) return PrintUsage("usage:  kibitz <level>\n");
  kibitz_level = WordNumber(words[1], INT32_MIN, INT32_MAX);
  return 1;
}

// Whisper levels are kibitz levels with 16 added (the number held below the top so that the sum
// fits).
int WhisperCommand(search_block*) {
  if (word_count < 2) return PrintUsage("usage:  whisper <level>\n");
  kibitz_level = WordNumber(words[1], INT32_MIN, INT32_MAX - 16) + 16;
  return 1;
}

// channel <n> [title]: the title may hold "=" and "/", so only blanks, tabs and ";" split here.
int ChannelCommand(search_block*) {
  word_count = SplitIntoWords(command_line, words, " \t;");
  if (word_count < 2) return PrintUsage("usage:  channel <n> [title]\n");
  const int channel = WordNumber(words[1], INT32_MIN, INT32_MAX);
  if (channel) kibitz_channel = channel;
  // The search output may read the title meanwhile: it is written a whole character at a time.
  int length = 0;
  for (const char* c = word_count > 2 ? words[2] : ""; *c && length < kChannelTitleSize - 1; c++)
    if (*c != '*') channel_title[length++] = *c;
  channel_title[length] = '\0';
  return 1;
}

int OutputCommand(search_block*) {
  if (word_count < 2) return PrintUsage("usage:  output long|short\n");
  if (!strcmp(words[1], "long")) {
    output_long = 1;
  } else if (!strcmp(words[1], "short")) {
    output_long = 0;
  } else {
    PrintUsage("usage:  output long|short\n");
  }
  PrintLog(kDisplayGeneral, output_long ? "output moves in long algebraic format\n"
                            : "output moves in short algebraic format\n");
  return 1;
}

int LinelengthCommand(search_block*) {
  if (word_count > 2) return PrintUsage("usage:  linelength <n>\n");
  if (word_count == 2) line_length = WordNumber(words[1], INT32_MIN, INT32_MAX);
  printf("line length set to %d.\n", line_length.load());
  fflush(stdout);
  return 1;
}

int NoiseCommand(search_block*) {
  if (word_count < 2) return PrintUsage("usage:  noise <n>\n");
  noise_level = WordNumber(words[1], INT32_MIN, INT32_MAX);
  PrintLog(kDisplayGeneral, "noise level set to %d.\n", noise_level.load());
  return 1;
}

int AlarmCommand(search_block*) {
  const int on = word_count < 2 ? -1 : SwitchWord(words[1]);
  if (on < 0) return PrintUsage("usage:  alarm on|off\n");
  alarm_char = on ? 7 : 0;
  return 1;
}

int AnsiCommand(search_block*) {
  if (word_count < 2) return PrintUsage("usage:  ansi on|off\n");
  const int on = SwitchWord(words[1]);
  if (on >= 0) ansi_on = on;
  return 1;
}

int BatchCommand(search_block*) {
  const int on = word_count < 2 ? -1 : SwitchWord(words[1]);
  if (on < 0) return PrintUsage("usage:  batch on|off\n");
  batch_mode = on;
  return 1;
}

int SpeechCommand(search_block*) {
  if (word_count < 2) return PrintUsage("usage:  speech on|off\n");
  const int on = SwitchWord(words[1]);
  if (on >= 0) speech_on = on;
  PrintLog(kDisplayAlways, speech_on ? "Audio output enabled\n" : "Audio output disabled\n");
  return 1;
}

void SoundAlarm() {
  if (gui_mode || !alarm_char) return;
  putchar(alarm_char);
  fflush(stdout);
}

void SpeakText(const char* text) {
  if (!speech_on) return;
  const char* const argv[] = {"./Speak.exe", text, nullptr};
  RunProgramQuietly(argv);
}
