// A node directory as /sys/devices/system/node lists the NUMA nodes, built in a temporary
// directory and removed with the object.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct NumaTree {
  // Each node number with its cpulist text (NULL: the node's directory has none).
  explicit NumaTree(const std::vector<std::pair<int, const char*>>& nodes) {
    char name[] = "/tmp/tolvin-numa-XXXXXX";
    if (!mkdtemp(name)) return;
    root = name;
    for (const auto& node : nodes) {
      const std::string directory = root + "/node" + std::to_string(node.first);
      mkdir(directory.c_str(), 0700);
      if (!node.second) continue;
      if (FILE* file = fopen((directory + "/cpulist").c_str(), "w")) {
        fputs(node.second, file);
        fclose(file);
      }
    }
  }
  ~NumaTree() {
    if (root.empty()) return;
    const std::string remove = "rm -rf " + root;
    if (system(remove.c_str()) != 0) fprintf(stderr, "could not remove %s\n", root.c_str());
  }
  std::string root;
};

}  // namespace testing_support
