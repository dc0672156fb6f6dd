// Linked with the whole of the card data library and utility_core, and nothing windowed: the
// link fails when card data calls up into the windowed utility.
int main() { return 0; }
