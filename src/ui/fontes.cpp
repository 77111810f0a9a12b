/*
 * Picks each window font by face name, falling back to the metric-compatible face when the
 * requested one is not installed.
 */
#include "ui/fontes.h"

#include <QFontDatabase>
#include <QStringList>

namespace kurno::qtui {
namespace {

QString Face(const char* pedida, const char* parecida) {
  const QStringList faces = QFontDatabase::families();
  // The match ignores letter case, but the requested spelling is returned.
  if (faces.contains(QString::fromLatin1(pedida), Qt::CaseInsensitive)) {
    return QString::fromLatin1(pedida);
  }
  return QString::fromLatin1(parecida);
}

}  // namespace

QFont FonteJanela() {
  QFont f(Face("MS Sans Serif", "Liberation Sans"));
  f.setPixelSize(11);
  return f;
}

QFont FonteMensagem() {
  QFont f(Face("Courier New", "Liberation Mono"));
  f.setPixelSize(16);
  f.setBold(true);
  return f;
}

}  // namespace kurno::qtui
