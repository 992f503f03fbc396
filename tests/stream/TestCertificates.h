// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Certificates made with openssl at test time, in a temporary folder (no
// private key is ever committed): a trusted CA and server certificates for
// each case of the host and chain checks.

#include <QDir>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>

namespace tw::test {

struct ServerIdentity {
    QString certFile;
    QString keyFile;
    QSslCertificate certificate() const {
        return QSslCertificate::fromPath(certFile, QSsl::Pem).value(0);
    }
    QSslKey key() const {
        QFile f(keyFile);
        f.open(QIODevice::ReadOnly);
        return QSslKey(f.readAll(), QSsl::Ec);
    }
    // A loopback server's side: this identity, no client certificate asked.
    QSslConfiguration serverConfiguration() const {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.setLocalCertificate(certificate());
        c.setPrivateKey(key());
        c.setPeerVerifyMode(QSslSocket::VerifyNone);
        return c;
    }
};

class TestCertificates {
public:
    TestCertificates() {
        // The chain stops at the first failure, so error() shows the output of that step. The
        // second authority signs certificates that do not chain to caFile().
        ok_ = dir_.isValid() && makeCa(QStringLiteral("ca"), QStringLiteral("Tidewatch Test CA")) &&
              makeCa(QStringLiteral("otherca"), QStringLiteral("Untrusted Test CA"));
    }
    bool ok() const { return ok_; }
    QString caFile() const { return path(QStringLiteral("ca.pem")); }
    QString error() const { return error_; }

    // A server certificate signed by "ca" (or "otherca"); altNames as in
    // openssl's subjectAltName (empty: none); days < 0: already expired.
    std::optional<ServerIdentity> server(const QString& name, const QString& commonName,
                                         const QString& altNames, int days = 30,
                                         const QString& issuer = QStringLiteral("ca")) {
        const QString key = path(name + QStringLiteral(".key"));
        const QString csr = path(name + QStringLiteral(".csr"));
        const QString cert = path(name + QStringLiteral(".pem"));
        const QString ext = path(name + QStringLiteral(".ext"));
        {
            // The inner scope closes the file, so its lines are on disk when openssl reads it
            // through -extfile.
            QFile f(ext);
            f.open(QIODevice::WriteOnly);
            f.write("basicConstraints=CA:FALSE\n");
            if (!altNames.isEmpty())
                f.write("subjectAltName=" + altNames.toUtf8() + "\n");
        }
        // -nodes leaves the key without a passphrase, so openssl does not stop to ask for one. A
        // name used twice overwrites the earlier files.
        if (!run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                  "-keyout", key, "-out", csr, "-subj", "/CN=" + commonName}))
            return std::nullopt;
        // The alternative names come from the extension file, not from the request. issuer must be
        // a name already given to makeCa(), as its .pem and .key are read here.
        if (!run({"x509", "-req", "-in", csr, "-CA", path(issuer + ".pem"), "-CAkey",
                  path(issuer + ".key"), "-CAcreateserial", "-out", cert, "-days",
                  QString::number(days), "-sha256", "-extfile", ext}))
            return std::nullopt;
        return ServerIdentity{cert, key};
    }

    // A CA's own certificate as a server's: self-signed ("ca" or "otherca").
    ServerIdentity authority(const QString& name) const {
        return ServerIdentity{path(name + QStringLiteral(".pem")),
                              path(name + QStringLiteral(".key"))};
    }

private:
    QString path(const QString& name) const { return dir_.filePath(name); }

    bool makeCa(const QString& name, const QString& subject) {
        // With -x509 the request is signed by its own key at once, which makes the authority
        // self-signed.
        return run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", path(name + ".key"), "-out", path(name + ".pem"), "-days",
                    "30", "-subj", "/CN=" + subject});
    }

    // Blocks until openssl ends, for at most 60 seconds. A program that can't start, a timeout, a
    // crash and a nonzero exit code all return false; error_ then holds what was written to
    // standard error, which may be empty.
    bool run(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            error_ = QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
        return true;
    }

    QTemporaryDir dir_;
    bool ok_ = false;
    QString error_;
};

} // namespace tw::test
