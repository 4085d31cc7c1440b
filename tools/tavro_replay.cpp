// tavro-replay: not built yet.
#include <cstdio>
int main() {
  std::fputs("tavro-replay: not built yet\n", stderr);
  return 2;
}
