# Perl XBase reads the table, its memos and the three indexes the engine wrote.
use strict;
use warnings;
use XBase;
use XBase::Index;

my $dir = shift @ARGV;
my $n = 10000;
my $table = XBase->new("$dir/PEOPLE.DBF") or die XBase->errstr;
die "records: " . $table->last_record . "\n" unless $table->last_record == $n - 1;
my %by_rec;
for my $i (1 .. $n) {
    my ($del, $name, $amount, $born, $active, $notes) =
        $table->get_record($i - 1, qw(NAME AMOUNT BORN ACTIVE NOTES));
    die "deleted mark of $i\n" unless ($del ? 1 : 0) == ($i % 11 == 0 ? 1 : 0);
    my $want_amount = ((($i * 37) % 20000) - 10000) / 4;
    die "amount of $i: $amount\n" unless abs($amount - $want_amount) < 1e-9;
    my $want_memo = "";
    if ($i <= 60) {
        $want_memo = "memo $i:" . join("", map { chr(ord('a') + $_ % 26) } 0 .. $i * 53 - 1);
    }
    $notes = "" unless defined $notes;
    die "memo of $i: " . length($notes) . "\n" unless $notes eq $want_memo;
    $by_rec{$i} = [$name, $amount, $born];
}
for my $spec (["PNAME", 0, 1], ["PAMOUNT", 1, 0], ["PBORN", 2, 0]) {
    my ($file, $column, $text) = @$spec;
    my $index = XBase::Index->new("$dir/$file.NDX") or die XBase->errstr;
    $index->prepare_select;
    my ($count, $last) = (0, undef);
    while (my ($key, $rec) = $index->fetch) {
        $count++;
        if (defined $last) {
            my $ordered = $text ? ($last le $key) : ($last <= $key);
            die "$file out of order at entry $count\n" unless $ordered;
        }
        my $value = $by_rec{$rec}[$column];
        if ($column == 1) {
            die "$file: key $key for record $rec ($value)\n" unless abs($key - $value) < 1e-9;
        }
        $last = $key;
    }
    die "$file: $count entries\n" unless $count == $n;
}
print "Perl XBase: $n records, memos and 3 indexes match\n";
