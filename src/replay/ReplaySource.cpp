#include "ReplaySource.h"

#include "ReplayLine.h"

#include <QDir>
#include <cmath>

namespace tw::replay {

ReplaySource::ReplaySource(Sink sink, QObject* parent)
    : ReplaySource(VenueSink([sink = std::move(sink)](
                                 const QByteArray&, const QByteArray& message) { sink(message); }),
                   parent) {}

ReplaySource::ReplaySource(VenueSink sink, QObject* parent)
    : QObject(parent), sink_(std::move(sink)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ReplaySource::playDue);
}

bool ReplaySource::start(const QString& path, double speed) {
    stop();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) {
        emit failed(QStringLiteral("cannot read %1: %2")
                        .arg(QDir::toNativeSeparators(path), file_.errorString()));
        return false;
    }
    pacer_.emplace(speed);
    played_ = 0;
    hasNext_ = readNext();
    clock_.start();
    emit started(path);
    timer_.start(0);
    return true;
}

void ReplaySource::stop() {
    if (file_.isOpen())
        finish();
}

bool ReplaySource::readNext() {
    while (!file_.atEnd()) {
        const QByteArray line = file_.readLine();
        const auto parsed =
            parseReplayLine({line.constData(), static_cast<std::size_t>(line.size())});
        if (!parsed)
            continue; // blank line
        next_ = QByteArray(parsed->message.data(), static_cast<qsizetype>(parsed->message.size()));
        nextVenue_ = QByteArray(parsed->venue.data(), static_cast<qsizetype>(parsed->venue.size()));
        nextDue_ = pacer_->dueAt(parsed->timeMs);
        return true;
    }
    return false;
}

void ReplaySource::playDue() {
    QElapsedTimer batch;
    batch.start();
    int inBatch = 0;
    while (hasNext_) {
        const double wait = nextDue_ - static_cast<double>(clock_.elapsed());
        if (wait > 0.0) {
            timer_.start(static_cast<int>(std::ceil(wait)));
            return;
        }
        if (inBatch == BatchMessages || batch.elapsed() >= BatchMs) {
            timer_.start(0); // let the event loop breathe
            return;
        }
        const QByteArray message = std::move(next_);
        const QByteArray venue = std::move(nextVenue_);
        hasNext_ = readNext();
        ++played_;
        ++inBatch;
        sink_(venue, message);
        if (!file_.isOpen())
            return; // the sink stopped us
    }
    finish();
}

void ReplaySource::finish() {
    timer_.stop();
    file_.close();
    hasNext_ = false;
    next_.clear();
    emit finished(played_);
}

} // namespace tw::replay
