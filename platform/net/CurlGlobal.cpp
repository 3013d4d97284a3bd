/*
 * Runs curl_global_init once through call_once and keeps its result, so every later call raises
 * the same failure again.
 */
#include "platform/net/CurlGlobal.h"

#include "platform/net/EHttpError.h"

#include <curl/curl.h>

#include <mutex>

void EnsureCurlGlobalInit()
{
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK)
        throw EHttpError(QStringLiteral("The HTTP library cannot start: %1").arg(QString::fromUtf8(curl_easy_strerror(result))));
}
