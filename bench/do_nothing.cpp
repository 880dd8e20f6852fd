// The floor of any command: a statically linked program that does nothing, as orvale is
// statically linked.
int main() { return 0; }
