// Running a program of the build as a child the test can signal and wait for.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace tolven::test {

// A started child: its process number, or -1 when it could not be started.
struct Child {
    pid_t pid = -1;
};

// Starts `argv` (argv[0] a path) with `env` ("NAME=value") added to the test's environment,
// its standard output and error going to /dev/null.
Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// Waits at most `seconds` for the child to end; its wait status, or -1 when it did not end
// (then it is killed and reaped).
int wait_for(Child& c, double seconds);

// Polls `done` every 10 ms for at most `seconds`; true when it became true.
bool wait_until(double seconds, const std::function<bool()>& done);

// The names in `folder` that begin with `prefix`.
std::vector<std::string> names_with_prefix(const std::string& folder, const std::string& prefix);

} // namespace tolven::test
