/*
 * Finds the processes this program has started that are still running, by reading /proc.
 * runningChildren returns their ids; runningChildrenText turns them into a one-line message for a
 * failed check.
 */
#include "Valdrun/tests/doubles/ChildProcesses.h"

#include <QDir>
#include <QString>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace valdrun::testing {

QList<int> runningChildren() {
    QList<int> children;
    const auto self = ::getpid();
    // Every numeric folder under /proc is a process, and the rest are skipped.
    for (const auto& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid) continue;
        std::ifstream file("/proc/" + entry.toStdString() + "/stat");
        std::string stat;
        std::getline(file, stat);
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
        // Zombies are excluded because they have exited and are only waiting to be reaped.
        if (parent == self && state != 'Z') children << pid;
    }
    return children;
}

QByteArray runningChildrenText() {
    const auto children = runningChildren();
    // An empty list gives the fixed text, so the message is never blank.
    if (children.isEmpty()) return "none running";
    QByteArray text = "still running:";
    for (const int pid : children) {
        // comm holds the process's short name, and it reads as empty if the process has exited by
        // now.
        std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(file, name);
        text += ' ' + QByteArray::number(pid) + " (" + QByteArray::fromStdString(name) + ')';
        // A comma separates entries, with none after the last one. For example, pids 5 and 9 give
        // "still running: 5 (a), 9 (b)".
        if (pid != children.last()) text += ',';
    }
    return text;
}

}  // namespace valdrun::testing
