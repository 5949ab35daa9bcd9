#pragma once

#include "contact_card.h"
#include "vcard.h"

class TableSchema;

// The one mapping between vCard properties and the contact's fields, both ways. What a
// card carries that a contact cannot hold is named in the contact's remarks.
namespace ContactCardMap {

enum class Version { V30, V40 };

// contacts gives the field sizes: a longer text is named in the remarks before a post cuts it.
ContactCard fromCard(const VCard& card, const TableSchema& contacts);
VCard toCard(const ContactCard& contact, Version version);

// A year that stands for "no year", as phones write a birthday without one.
constexpr int noYear = 1604;

} // namespace ContactCardMap
