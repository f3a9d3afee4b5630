// pathloom-headless: runs the whole game from a script with the headless back end.
#include <cstdio>
int main() { std::fputs("pathloom-headless: not yet built\n", stderr); return 1; }
