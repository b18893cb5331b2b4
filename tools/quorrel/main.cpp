#include <cstdio>
int main() { std::puts("quorrel"); return 0; }
