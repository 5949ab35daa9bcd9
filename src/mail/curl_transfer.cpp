/*
 * Wraps one libcurl easy handle for a transfer. The constructor sets time-outs, STARTTLS,
 * certificate checks and a progress callback that reports upload progress and polls the owner's
 * abort flag. errorText and the two classifiers read the code that perform returns.
 */
#include "curl_transfer.h"

#include <mutex>

namespace {
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

CurlTransfer::CurlTransfer(const Timeouts& timeouts, const std::atomic_bool& abort)
    : m_abort(abort) {
    initialiseOnce();
    m_curl = curl_easy_init();
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connect.count()));
    // With a limit of 1 byte per second, a transfer that moves nothing for the inactivity seconds
    // ends with a time-out.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, long(timeouts.inactivity.count()));
    // STARTTLS when offered; a certificate that does not verify ends the connection.
    curl_easy_setopt(m_curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Progress callbacks are off by default in curl; turning them on is what lets progress() see
    // the abort flag.
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::progress);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
}

CurlTransfer::~CurlTransfer() {
    close();
}

void CurlTransfer::close() {
    if (m_curl)
        curl_easy_cleanup(m_curl);
    m_curl = nullptr;
}

CURLcode CurlTransfer::perform() {
    // The buffer is cleared before each run, so errorText never shows a message left over from an
    // earlier perform.
    m_error[0] = '\0';
    return curl_easy_perform(m_curl);
}

QString CurlTransfer::errorText(CURLcode code) const {
    return m_error[0] ? QString::fromLocal8Bit(m_error) : QString::fromLatin1(curl_easy_strerror(code));
}

bool CurlTransfer::isConnectFailure(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_URL_MALFORMAT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
        return true;
    default:
        return false;
    }
}

bool CurlTransfer::isCertificateFailure(CURLcode code) {
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE
           || code == CURLE_SSL_CONNECT_ERROR;
}

int CurlTransfer::progress(void* self, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    if (transfer->m_uploadProgress)
        transfer->m_uploadProgress(uploaded, uploadTotal);
    // A nonzero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
    // isConnectFailure counts as a connect failure.
    return transfer->m_abort.load() ? 1 : 0;
}
