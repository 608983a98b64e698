/*
 * Turns the NUMA directory tree into processor masks: ReadNumaNodeMasks finds the node directories
 * and ParseCpuList decodes the list in each.
 */
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

// For "0-3,8" the range sets 0xF and the single number 0x100, giving 0x10F.
uint64_t ParseCpuList(const char* text) {
  uint64_t mask = 0;
  const char* p = text;
  while (*p) {
    while (*p && !isdigit(static_cast<unsigned char>(*p))) p++;
    if (!*p) break;
    char* end;
    long first = strtol(p, &end, 10);
    long last = first;
    p = end;
    if (*p == '-') {
      last = strtol(p + 1, &end, 10);
      p = end;
    }
    // Stopping at 64 keeps the shift within the width of the mask.
    for (long cpu = first; cpu <= last && cpu < 64; cpu++)
      if (cpu >= 0) mask |= uint64_t{1} << cpu;
  }
  return mask;
}

int ReadNumaNodeMasks(const char* root, uint64_t* masks, int max_nodes) {
  char path[512];
  int highest = -1;
  for (int node = 0; node < max_nodes; node++) {
    snprintf(path, sizeof path, "%s/node%d", root, node);
    if (!DirectoryExists(path)) continue;
    snprintf(path, sizeof path, "%s/node%d/cpulist", root, node);
    char text[4096] = "";
    if (FILE* file = fopen(path, "r")) {
      if (!fgets(text, sizeof text, file)) text[0] = 0;
      fclose(file);
    }
    // With nodes 0 and 2 only, masks[1] becomes 0 and the result is 3.
    for (int n = highest + 1; n < node; n++) masks[n] = 0;
    masks[node] = ParseCpuList(text);
    highest = node;
  }
  return highest + 1;
}
