// The program around one library's objects in its link check: it does nothing,
// it only has to link.
int main()
{
    return 0;
}
