#pragma once
// Reading a SQL text as the server does, for the code that must find its
// parts (placeholders, statements) without running it.
#include <QString>

namespace his {

// Where a literal, quoted name, comment or dollar-quoted body starting at
// `i` of a SQL text ends, read as PostgreSQL reads it (E'...' texts take
// backslash escapes, comments nest, a $tag$ body runs to the same tag);
// `i` itself when none starts there.
int SqlQuotedEnd(const QString& sql, int i);

}  // namespace his
