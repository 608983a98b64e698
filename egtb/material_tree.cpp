// The material tree: ten piece counts lead, level by level, to the signed row of the table that
// holds the material.
#include <cstring>

#include "egtb/egtb.h"
#include "egtb/registration.h"

EGTBMaterialNode egtb_material_tree;
bool egtb_tree_built = false;

namespace {

// Every node below the root: the levels of at most four men besides the kings take 2001. A
// level built beyond them takes its nodes from the heap.
constexpr int32_t kTreeNodes = 2001;
EGTBMaterialNode tree_nodes[kTreeNodes];
int32_t tree_nodes_used = 0;

EGTBMaterialNode* NewNode() {
  if (tree_nodes_used < kTreeNodes) return &tree_nodes[tree_nodes_used++];
  void* node = EGTBAlloc(sizeof(EGTBMaterialNode));
  memset(node, 0, sizeof(EGTBMaterialNode));
  return static_cast<EGTBMaterialNode*>(node);
}

// Follows the counts to the leaf slot, or returns null when a count does not fit its node.
int32_t* FindLeaf(const int32_t counts[10]) {
  EGTBMaterialNode* node = &egtb_material_tree;
  for (int32_t level = 0; level < 10; level++) {
    int32_t c = counts[level];
    if (c < 0 || c > node->max_count) return nullptr;
    if (level == 9) return &node->slots[c].row;
    node = node->slots[c].next;
  }
  return nullptr;
}

}  // namespace

EGTBMaterialNode* EGTBBuildMaterialLevel(int32_t max_count, int32_t levels_below) {
  // A node holds the counts 0 to 4, and the tree has ten levels.
  if (max_count < 0 || max_count > 4 || levels_below < 0 || levels_below > 9) return nullptr;
  EGTBMaterialNode* node = NewNode();
  node->max_count = max_count;
  for (int32_t c = 0; c <= max_count; c++) {
    if (levels_below > 0) {
      node->slots[c].next = EGTBBuildMaterialLevel(max_count - c, levels_below - 1);
    } else {
      node->slots[c].row = 0;
    }
  }
  return node;
}

void EGTBBuildMaterialTree() {
  if (egtb_tree_built) return;
  egtb_material_tree.max_count = 4;
  for (int32_t c = 0; c <= 4; c++) egtb_material_tree.slots[c].next = EGTBBuildMaterialLevel(4 - c, 8);
  egtb_tree_built = true;
}

const char* EGTBCountSide(int32_t counts[5], const char* text) {
  for (int32_t i = 0; i < 5; i++) counts[i] = 0;
  for (; *text != '\0' && *text != 'k'; text++) {
    switch (*text) {
      case 'n': counts[1]++; break;
      case 'b': counts[2]++; break;
      case 'r': counts[3]++; break;
      case 'q': counts[4]++; break;
      default: counts[0]++; break;
    }
  }
  return text;
}

void EGTBCountPieces(int32_t counts[10], const char* name) {
  const char* stop = EGTBCountSide(counts, name[0] != '\0' ? name + 1 : name);
  // A name without the second king leaves Black with nothing.
  EGTBCountSide(counts + 5, *stop != '\0' ? stop + 1 : stop);
}

bool EGTBStoreMaterial(int32_t row, const int32_t counts[10]) {
  if (!egtb_tree_built) return false;
  int32_t* leaf = FindLeaf(counts);
  if (leaf == nullptr) return false;
  *leaf = row;
  return true;
}

bool EGTBRegisterMaterial(const EGTBDescriptor* descriptor) {
  int32_t counts[10];
  EGTBCountPieces(counts, descriptor->table_name);
  if (!EGTBStoreMaterial(descriptor->row_number, counts)) return false;
  if (descriptor->table_flags & EGTB_SYMMETRIC) return true;
  int32_t swapped[10];
  for (int32_t i = 0; i < 5; i++) {
    swapped[i] = counts[i + 5];
    swapped[i + 5] = counts[i];
  }
  return EGTBStoreMaterial(-descriptor->row_number, swapped);
}

int32_t EGTBFindTable(const int32_t counts[10]) {
  if (!egtb_tree_built) return 0;
  const int32_t* leaf = FindLeaf(counts);
  return leaf != nullptr ? *leaf : 0;
}
