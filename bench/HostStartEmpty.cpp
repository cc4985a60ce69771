// A program that returns at once: linked with what QMSet-up links, what
// mapping the libraries costs; linked with the C++ runtime alone, what a
// process start costs.
int main() { return 0; }
