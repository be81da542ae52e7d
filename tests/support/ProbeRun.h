#pragma once
// Runs a window-side probe program under Xvfb and reads its report: one "key v1 v2 ..." line per measurement.
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lip::test {

struct ProbeResult {
    int exitCode = -1;
    std::map<std::string, std::vector<int>> values;
    std::string output;
    std::vector<int> at(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? std::vector<int>{} : it->second;
    }
};

// `program` with `args`; env is prepended to the command (VAR=value ...). Leak checking is off in the child: the X,
// D-Bus and Mesa libraries it loads keep allocations until exit. Parallel test runs can race for a display number;
// xvfb-run then fails before the probe starts, and a retry helps.
inline ProbeResult RunXvfbProbe(const std::string& program, const std::string& args = "", const std::string& env = "") {
    ProbeResult r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = {};
        const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + env + " xvfb-run -a -s '-screen 0 1280x1024x24' " +
                                program + " " + args + " 2>&1";
        FILE* pipe = popen(cmd.c_str(), "r");
        if (!pipe) return r;
        char buf[512];
        while (fgets(buf, sizeof buf, pipe)) {
            r.output += buf;
            std::istringstream line(buf);
            std::string key;
            line >> key;
            int v;
            while (line >> v) r.values[key].push_back(v);
        }
        const int status = pclose(pipe);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r.output.find("xvfb-run: error") == std::string::npos) break;
    }
    return r;
}

}  // namespace lip::test
