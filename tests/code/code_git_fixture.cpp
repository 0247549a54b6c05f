// The code workspace's tests make their repositories with the git tests' own
// fixture, built into this executable too.
#include "git/git_fixture.cpp"
