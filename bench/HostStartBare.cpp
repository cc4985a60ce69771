// The baseline of the host's start: a program linking what QMSet-up links
// that returns at once, so that what is left is the host's own work.
int main() { return 0; }
