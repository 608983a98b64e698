#include <cstdio>

int main() {
  printf("\nTolvin v23.0 KV (1 cpu)\n\n");
  return 0;
}
