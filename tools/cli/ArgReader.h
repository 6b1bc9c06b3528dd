#pragma once
// Reading a command's arguments one at a time: options with values, times and
// named choices. The first problem met is kept with the argument it concerns;
// the command prints it with where its options are explained, and stops.
#include "EvidenceOptions.h"
#include "PathBytes.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

namespace vistrak::cli {

// The names a choice takes, as "a, b, c" for a message.
template <class T, size_t N>
QString ChoiceList(const T (&values)[N], QString (*name)(T))
{
    QStringList names;
    for (T v : values) names << name(v);
    return names.join(", ");
}

// The arguments of one command, read one at a time. The first problem met is
// kept with the argument it concerns; the command prints it and stops.
class TArgReader {
public:
    TArgReader(const char* command, const std::vector<std::string>& args) : m_command(command), m_args(args) {}

    bool AtEnd() const { return m_next >= m_args.size() || Failed(); }
    // As given: a file name keeps bytes that are not UTF-8 (PathBytes.h).
    QString Next() { return PathFromBytes(m_args[m_next++]); }
    bool Failed() const { return !m_problem.isEmpty(); }

    // The value after `option`; false (and the problem said) when there is none.
    bool Value(const QString& option, QString* value)
    {
        if (m_next >= m_args.size()) return Fail(option + " needs a value");
        *value = Next();
        return true;
    }
    // A time as ParseTimeText reads it; `text` receives the value as given.
    bool Time(const QString& option, double* seconds, QString* text = nullptr)
    {
        QString v;
        if (!Value(option, &v)) return false;
        if (text) *text = v;
        if (!ParseTimeText(v, seconds)) return Fail(option + ": \"" + v + "\" is not a time (seconds or hh:mm:ss)");
        return true;
    }
    template <class T, size_t N>
    bool Choice(const QString& option, const T (&values)[N], QString (*name)(T), bool (*parse)(const QString&, T*),
                T* v)
    {
        QString text;
        if (!Value(option, &text)) return false;
        if (!parse(text, v)) return Fail(option + ": \"" + text + "\" is not one of " + ChoiceList(values, name));
        return true;
    }
    // An argument no option took: an unknown option, else the one recording
    // (into *file), else one argument too many.
    void Recording(const QString& argument, QString* file)
    {
        if (argument.startsWith("-")) Fail("unknown option " + argument);
        else if (file->isEmpty()) *file = argument;
        else Fail("unexpected argument \"" + argument + "\" (one recording at a time)");
    }
    bool Fail(const QString& problem)
    {
        if (m_problem.isEmpty()) m_problem = problem;
        return false;
    }
    // Prints "<command>: <problem>" and where the options are explained; exit code 2.
    int Report() const
    {
        std::fprintf(stderr, "%s: %s\nTry \"vistrak-cli help %s\" for the options.\n", m_command, qPrintable(m_problem),
                     m_command);
        return 2;
    }

private:
    const char* m_command;
    const std::vector<std::string>& m_args;
    size_t m_next = 0;
    QString m_problem;
};

}  // namespace vistrak::cli
