#pragma once

#include <QString>

class THttpHeaders;

// True when the text can stand as the name or value of one header line: it holds no CR, LF or NUL.
// Any of them would end the line on the wire and let the text write header lines of its own, or
// end the header block early. Whatever puts text from elsewhere (a page, an answer, a cookie
// store) into a request header checks it with this.
bool IsSafeHeaderValue(const QString &Value);

// Raises EHttpError, naming the header, for the first entry of the collection whose name or value
// is not safe; the message says that the request was not sent.
void CheckHeaderValues(const THttpHeaders &Headers);
