/*
 * Describes an account identified by its e-mail; equality also compares the other fields, so equal
 * ids can differ.
 */
#pragma once

#include "Models/AccountType.h"

#include <QString>

// One credentialed account known to gcloud.
struct Account {
    QString email;
    bool isActive = false;
    AccountType accountType = AccountType::user;

    const QString &id() const { return email; }
    bool operator==(const Account &) const = default;
};

size_t qHash(const Account &account, size_t seed = 0);
