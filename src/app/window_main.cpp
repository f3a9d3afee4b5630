// pathloom: the game in a real window.
#include <cstdio>
int main() { std::fputs("pathloom: not yet built\n", stderr); return 1; }
