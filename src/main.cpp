// Placeholder so the executable target builds; the run control replaces it.
int main() { return 0; }
