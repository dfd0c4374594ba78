#include "app/upper_case_edit.h"

#include <QLineEdit>
#include <QValidator>

namespace {
// Accepts every text, upper-cased; the edit keeps what the validator made of it.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& Input, int& /*Pos*/) const override {
        Input = Input.toUpper();
        return Acceptable;
    }
};
}  // namespace

void ForceUpperCase(QLineEdit& Edit) { Edit.setValidator(new UpperCaseValidator(&Edit)); }
