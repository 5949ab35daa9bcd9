#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <memory>

// A list of lines for curl (request headers, recipients), freed with its owner.
class CurlList {
public:
    void append(const QByteArray& line) {
        if (curl_slist* grown = curl_slist_append(m_list.get(), line.constData())) {
            (void)m_list.release(); // curl_slist_append extended the same list
            m_list.reset(grown);
        }
    }
    curl_slist* get() const { return m_list.get(); }

private:
    struct Free {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    std::unique_ptr<curl_slist, Free> m_list;
};

// One libcurl easy handle for one transfer on a worker thread. It carries what every mail
// transfer here needs: the time-outs (a dead or silent server ends the transfer), STARTTLS
// where the server offers it with the certificate verified, no signals, and an abort flag
// the owner sets to end the transfer early.
class CurlTransfer {
public:
    struct Timeouts {
        std::chrono::milliseconds connect{30000};
        // Ends the transfer when nothing moved for this long.
        std::chrono::seconds inactivity{60};
    };

    CurlTransfer(const Timeouts& timeouts, const std::atomic_bool& abort);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* handle() const { return m_curl; }
    // Called on the worker thread as bytes go out: sent so far, and the total when known.
    void setUploadProgress(std::function<void(curl_off_t sent, curl_off_t total)> report) {
        m_uploadProgress = std::move(report);
    }
    // Runs the transfer as set up.
    CURLcode perform();
    // Ends the connection (QUIT) now rather than when the transfer is destroyed.
    void close();
    // What went wrong, in curl's words, for the last perform().
    QString errorText(CURLcode code) const;

    // True for the failures that mean the server could not be reached or would not let us in.
    static bool isConnectFailure(CURLcode code);
    static bool isCertificateFailure(CURLcode code);

private:
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    CURL* m_curl = nullptr;
    const std::atomic_bool& m_abort;
    std::function<void(curl_off_t, curl_off_t)> m_uploadProgress;
    char m_error[CURL_ERROR_SIZE] = {};
};
