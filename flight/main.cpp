// The program's entry: takes no command line, starts the platform, and runs the program.
#include <cstdio>

int main() {
  std::fputs("tavro: no display backend is built yet; use tavro-replay to run the program\n",
             stderr);
  return 1;
}
