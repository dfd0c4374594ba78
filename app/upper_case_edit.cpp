#include "app/upper_case_edit.h"

#include <QLineEdit>
#include <QValidator>

namespace {
// Upper-cases every text; the edit keeps what the validator made of it,
// unless the rule refuses it.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    EntryRule Rule = nullptr;
    State validate(QString& Input, int& /*Pos*/) const override {
        Input = Input.toUpper();
        return !Rule || Rule(Input) ? Acceptable : Invalid;
    }
};
}  // namespace

void ForceUpperCase(QLineEdit& Edit) { Edit.setValidator(new UpperCaseValidator(&Edit)); }

void SetEntryRule(QLineEdit& Edit, EntryRule Rule) {
    for (QValidator* validator : Edit.findChildren<QValidator*>(Qt::FindDirectChildrenOnly))
        if (auto* upper = dynamic_cast<UpperCaseValidator*>(validator)) upper->Rule = Rule;
}
