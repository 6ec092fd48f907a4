/*
 * Splits a command line into arguments at runs of whitespace, honouring single- and double-quoted
 * runs. A quoted run may start or end mid-argument, so a"b c"d gives the single argument ab cd.
 */
#include <gvxclass/application.h>

namespace NS_GvxClass {

QStringList TApplication::splitCommandLine(QString const& commandLine)
{
    QStringList arguments;
    const int n = commandLine.size();
    int i = 0;
    for (;;) {
        while (i < n && commandLine.at(i).isSpace())
            ++i;
        if (i >= n)
            break;

        QString argument;
        // A null QChar means the scan is outside quotes.
        QChar quote; // the character that opened the current quoted run
        while (i < n) {
            const QChar c = commandLine.at(i);
            if (!quote.isNull()) {
                // Inside quotes, a backslash before the opening quote character gives that quote
                // character literally. For example, 'd\'e' gives d'e.
                if (c == QLatin1Char('\\') && i + 1 < n && commandLine.at(i + 1) == quote) {
                    argument += quote;
                    i += 2;
                } else if (c == quote) {
                    quote = QChar();
                    ++i;
                    // A closing quote followed by whitespace ends the argument; otherwise the scan
                    // goes on with the same argument.
                    if (i < n && commandLine.at(i).isSpace())
                        break;
                } else {
                    argument += c;
                    ++i;
                }
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
                ++i;
            } else if (c.isSpace()) {
                break;
            } else if (c == QLatin1Char('\\') && i + 1 == n) {
                ++i; // a lone backslash ending the line is dropped
            } else {
                argument += c;
                ++i;
            }
        }
        // An empty quoted pair such as "" still gives an empty argument.
        arguments.append(argument);
    }
    return arguments;
}

} // namespace NS_GvxClass
