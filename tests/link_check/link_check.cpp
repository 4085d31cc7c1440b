// Linked with one library taken whole: the link succeeds only when every symbol the library uses
// comes from a library it declares.
int main() {
  return 0;
}
