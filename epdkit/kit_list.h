// Doubly linked lists of the kit's records (operations, operands, played moves): every node has
// prev and next, every owner a head and a tail.
#pragma once

#include <algorithm>
#include <vector>

// Links node at the tail.
template <typename Node>
void KitListAppend(Node*& head, Node*& tail, Node* node) {
  node->next = nullptr;
  node->prev = tail;
  if (tail) tail->next = node;
  else head = node;
  tail = node;
}

// Takes node out of the list, head and tail kept right.
template <typename Node>
void KitListUnlink(Node*& head, Node*& tail, Node* node) {
  if (node->prev) node->prev->next = node->next;
  else head = node->next;
  if (node->next) node->next->prev = node->prev;
  else tail = node->prev;
  node->prev = node->next = nullptr;
}

// Orders the list by before(a, b), stably: nodes that compare equal keep their order, as a
// bubble sort swapping only neighbours in the wrong order would leave them.
template <typename Node, typename Before>
void KitListSort(Node*& head, Node*& tail, Before before) {
  std::vector<Node*> nodes;
  for (Node* node = head; node; node = node->next) nodes.push_back(node);
  std::stable_sort(nodes.begin(), nodes.end(), before);
  head = tail = nullptr;
  for (Node* node : nodes) KitListAppend(head, tail, node);
}
