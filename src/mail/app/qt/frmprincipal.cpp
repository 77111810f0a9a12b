/*
 * Builds the fixed-size mail window with absolute geometry and implements IMailView on it. Text is
 * converted between UTF-8 std::string and QString in both directions. The controller is created
 * after the controls and receives the window as its view. Clicks, the first show and the close are
 * forwarded to the controller. A close asked for while the controller is busy becomes a stop
 * request, and the window closes once the send returns.
 */
#include "mail/app/qt/frmprincipal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "mail/app/log_texts.h"

namespace kurno::kurnomail {
namespace {

// Both helpers treat std::string as UTF-8; the size is passed, so the view needs no terminator.
QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string S(const QString& s) {
  return s.toUtf8().toStdString();
}

// The client area and the bands around the page.
constexpr int kWidth = 838;
constexpr int kHeight = 470;
constexpr int kRibbonHeight = 28;
constexpr int kStatusHeight = 22;
constexpr int kFirstPanelWidth = 300;

// The parent takes ownership of the label, as with every widget created here.
QLabel* AddLabel(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* l = new QLabel(Q(text), parent);
  l->setObjectName(name);
  l->move(x, y);
  return l;
}

// The decorative strip: a band in the application's colours whose tabs are
// hidden, as the window has a single task.
QWidget* MakeRibbon(QWidget* parent) {
  auto* ribbon = new QLabel(parent);
  ribbon->setObjectName("RibbonStrip");
  // Spans the full client width above the tab page.
  ribbon->setGeometry(0, 0, kWidth, kRibbonHeight);
  ribbon->setText(QStringLiteral("  KurnoMail"));
  ribbon->setStyleSheet(QStringLiteral(
      "QLabel#RibbonStrip { color: white; font-weight: bold;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3b6ea5, stop:1 #23466f);"
      " border-bottom: 1px solid #1a3553; }"));
  return ribbon;
}

}  // namespace

QFont WindowFont() {
  const QStringList families = QFontDatabase::families();
  QFont f(families.contains(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma")
                                                      : QStringLiteral("Liberation Sans"));
  // The point size is set whichever family was chosen.
  f.setPointSize(8);
  return f;
}

// With a fixed size and no maximize hint, the window offers only minimize and close.
TfrmPrincipal::TfrmPrincipal(TStartupParams params, TDrives drives, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("frmPrincipal");
  setFont(WindowFont());
  setWindowTitle(Q(texts::kCaption));
  setFixedSize(kWidth, kHeight);
  // The controls exist before the controller is handed this window as its view.
  BuildControls();
  controller_ = std::make_unique<TKurnoMailController>(*this, std::move(params), std::move(drives));
  // Centred on the primary screen's free area; without a screen the system's placement stands.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

TfrmPrincipal::~TfrmPrincipal() = default;

void TfrmPrincipal::BuildControls() {
  MakeRibbon(this);

  auto* pages = new QTabWidget(this);
  pages->setObjectName("PageControl1");
  // A 4-pixel margin on each side; height 470 - 28 - 22 - 4 = 416, which leaves the status band
  // free.
  pages->setGeometry(4, kRibbonHeight + 2, kWidth - 8, kHeight - kRibbonHeight - kStatusHeight - 4);
  // Created without a parent; addTab gives it the tab widget as parent.
  auto* page = new QWidget;
  page->setObjectName("TabSheet1");
  pages->addTab(page, QStringLiteral("Email"));

  AddLabel(page, "lblPara", "Para:", 10, 14);
  edtAddressEmail_ = new QLineEdit(page);
  edtAddressEmail_->setObjectName("edtAddressEmail");
  edtAddressEmail_->setGeometry(72, 10, 420, 22);

  AddLabel(page, "lblAssunto", "Assunto:", 10, 42);
  edSubject_ = new QLineEdit(page);
  edSubject_->setObjectName("edSubject");
  edSubject_->setGeometry(72, 38, 420, 22);

  AddLabel(page, "lblAnexo", "Anexo:", 10, 70);
  edtAnexos_ = new QLineEdit(page);
  edtAnexos_->setObjectName("edtAnexos");
  edtAnexos_->setGeometry(72, 66, 700, 22);
  // Opens the file picker through the controller, which receives the chosen path.
  Button1_ = new QPushButton(QStringLiteral("..."), page);
  Button1_->setObjectName("Button1");
  Button1_->setGeometry(778, 65, 32, 24);

  bEnviar_ = new QPushButton(Q(texts::kSendButton), page);
  bEnviar_->setObjectName("bEnviar");
  bEnviar_->setGeometry(640, 10, 170, 50);
  QFont bold = WindowFont();
  bold.setBold(true);
  bEnviar_->setFont(bold);
  // Pressed by code only, once per message; the controller does that work.
  benviar1_ = new QPushButton(Q(texts::kSendButton), page);
  benviar1_->setObjectName("benviar1");
  // Same place as bEnviar_, so it never shows as a second button.
  benviar1_->setGeometry(640, 10, 170, 50);
  benviar1_->hide();

  AddLabel(page, "lblMensagem", "Mensagem:", 10, 98);
  mBody_ = new QPlainTextEdit(page);
  mBody_->setObjectName("mBody");
  mBody_->setGeometry(10, 114, 400, 240);
  mBody_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  AddLabel(page, "lblLog", "LOG:", 420, 98);
  mLog_ = new QPlainTextEdit(page);
  mLog_->setObjectName("mLog");
  mLog_->setGeometry(420, 114, 390, 240);
  mLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Only AppendLog and ClearLog change the log.
  mLog_->setReadOnly(true);

  ProgressBar1_ = new QProgressBar(page);
  ProgressBar1_->setObjectName("ProgressBar1");
  ProgressBar1_->setRange(0, 100);
  ProgressBar1_->setValue(0);
  ProgressBar1_->setTextVisible(true);
  ProgressBar1_->setFormat(QStringLiteral("%p%"));
  // Width 838 - 14 = 824, ending at the page's right edge.
  ProgressBar1_->setGeometry(0, 366, kWidth - 14, 20);

  // One dialog, owned by the window and reused by every PickFile call.
  OpenDialog1_ = new QFileDialog(this);
  OpenDialog1_->setObjectName("OpenDialog1");
  OpenDialog1_->setFileMode(QFileDialog::ExistingFile);
  // The same dialog on every desktop, and one that tests can drive.
  OpenDialog1_->setOption(QFileDialog::DontUseNativeDialog, true);

  StatusBar1_ = new QStatusBar(this);
  StatusBar1_->setObjectName("StatusBar1");
  StatusBar1_->setSizeGripEnabled(false);
  StatusBar1_->setGeometry(0, kHeight - kStatusHeight, kWidth, kStatusHeight);
  panel0_ = new QLabel(StatusBar1_);
  panel0_->setObjectName("StatusPanel0");
  // Panel 0 keeps 300 pixels; panel 1 has stretch 1 and takes the rest.
  panel0_->setFixedWidth(kFirstPanelWidth);
  panel1_ = new QLabel(StatusBar1_);
  panel1_->setObjectName("StatusPanel1");
  StatusBar1_->addWidget(panel0_);
  StatusBar1_->addWidget(panel1_, 1);

  // The lambdas read controller_ only when clicked, and it is set by then, since the constructor
  // assigns it right after BuildControls.
  connect(Button1_, &QPushButton::clicked, this, [this] { controller_->Button1Click(); });
  // Goes through bEnviarLoteClick rather than straight to the controller, so a deferred close can
  // run once the send returns.
  connect(bEnviar_, &QPushButton::clicked, this, [this] { bEnviarLoteClick(); });
}

void TfrmPrincipal::bEnviarLoteClick() {
  controller_->bEnviarLoteClick();
  // A close asked for during the send waited for it to end.
  if (closeWhenIdle_) close();
}

void TfrmPrincipal::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // showEvent also fires again after a minimize and restore; shown_ keeps FormShow to the first
  // show.
  if (shown_) return;
  shown_ = true;
  controller_->FormShow();
}

void TfrmPrincipal::closeEvent(QCloseEvent* event) {
  if (controller_->Busy()) {
    // The send in progress is stopped; the window closes when it has
    // unwound.
    closeWhenIdle_ = true;
    controller_->RequestStop();
    // Ignoring the event keeps the window open until bEnviarLoteClick closes it.
    event->ignore();
    return;
  }
  controller_->FormClose();
  event->accept();
}

std::string TfrmPrincipal::Recipient() const {
  return S(edtAddressEmail_->text());
}
void TfrmPrincipal::SetRecipient(std::string_view t) {
  edtAddressEmail_->setText(Q(t));
}
std::string TfrmPrincipal::Subject() const {
  return S(edSubject_->text());
}
void TfrmPrincipal::SetSubject(std::string_view t) {
  edSubject_->setText(Q(t));
}
std::string TfrmPrincipal::Attachments() const {
  return S(edtAnexos_->text());
}
void TfrmPrincipal::SetAttachments(std::string_view t) {
  edtAnexos_->setText(Q(t));
}

std::string TfrmPrincipal::Body() const {
  // The memo's lines, as the body file gave them, ended by CR LF.
  const QStringList lines = mBody_->toPlainText().split(QLatin1Char('\n'));
  std::string out = S(lines.join(QStringLiteral("\r\n")));
  return out;
}
void TfrmPrincipal::SetBody(std::string_view t) {
  QString text = Q(t);
  // CR LF pairs become LF; a lone CR is left as it is.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  mBody_->setPlainText(text);
}

void TfrmPrincipal::ClearLog() {
  mLog_->clear();
  // Reset so that the next AppendLog writes into the first block instead of opening a new one.
  logLines_ = 0;
}
void TfrmPrincipal::AppendLog(std::string_view line) {
  // Block by block: an empty first line must stay a line of its own, which
  // appending to an empty document would fold into the next.
  QTextCursor cursor(mLog_->document());
  cursor.movePosition(QTextCursor::End);
  // The first line goes into the document's existing empty block; each later line opens a block of
  // its own.
  if (logLines_++ > 0) cursor.insertBlock();
  cursor.insertText(Q(line));
  // Keeps the newest line in view.
  mLog_->verticalScrollBar()->setValue(mLog_->verticalScrollBar()->maximum());
}

void TfrmPrincipal::SetProgress(int position) {
  ProgressBar1_->setValue(position);
}
void TfrmPrincipal::SetCaption(std::string_view c) {
  setWindowTitle(Q(c));
}
void TfrmPrincipal::SetStatusPanel(int index, std::string_view t) {
  (index == 0 ? panel0_ : panel1_)->setText(Q(t));
}
void TfrmPrincipal::SetSendEnabled(bool enabled) {
  bEnviar_->setEnabled(enabled);
  // The hidden button is enabled and disabled together with the visible one.
  benviar1_->setEnabled(enabled);
}

void TfrmPrincipal::ShowMessage(std::string_view text) {
  // Modal: exec returns only after OK, using the window's current title.
  QMessageBox box(QMessageBox::NoIcon, windowTitle(), Q(text), QMessageBox::Ok, this);
  box.setObjectName("MessageBox");
  box.exec();
}

std::optional<std::string> TfrmPrincipal::PickFile(std::string_view title) {
  OpenDialog1_->setWindowTitle(Q(title));
  // A cancel or an empty selection gives nullopt; with ExistingFile only the first file is used.
  if (OpenDialog1_->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = OpenDialog1_->selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return S(files.front());
}

void TfrmPrincipal::ProcessPendingEvents() {
  // Lets repaints and user input, including a close that closeEvent turns into a stop request, be
  // handled while the caller keeps control.
  QCoreApplication::processEvents();
}

}  // namespace kurno::kurnomail
