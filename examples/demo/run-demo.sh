#!/usr/bin/env bash
# Packs the example content with gamepack, serves it on 127.0.0.1 and boots
# gamehost through settings, config, extraction, the version check and the
# downloads, then writes a picture of the last frame. The example package's
# font is copied in by the build's configure step. Usage: run-demo.sh BUILD_DIR
set -euo pipefail
bin=$(cd "${1:?usage: run-demo.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
out=$bin/demo
version=1.0.0

rm -rf "$out"
mkdir -p "$out/server/config/$version" "$out/server/content"
cp -r "$here/package" "$out/package"
"$bin/gamepack" bundles "$here/content/assets" --folders "$here/content/folders.txt" -o "$out/bundles"
"$bin/gamepack" scripts "$here/content/scripts" --folders "$here/content/folders.txt" -o "$out/bundles"
"$bin/gamepack" archive "$out/bundles" -o "$out/package/ab.zip"
cp -r "$here/content/server/." "$out/server/content/"
mkdir -p "$out/server/content/android"
cp -r "$out/bundles/." "$out/server/content/android/"
# Signed with the example's development key, which the host is told to trust
# through its data directory's keys.json; a real game keeps its private key
# off the repository and builds its public key in (HOST_MANIFEST_KEY).
"$bin/gamepack" manifest "$out/server/content/android" -o "$out/server/content/android/version.txt" \
    --sign-key "$here/keys/dev.key"
"$bin/gamepack" manifest "$out/server/content/data" -o "$out/server/content/data/xversion.txt" \
    --sign-key "$here/keys/dev.key"
mkdir -p "$out/data"
printf '{"manifest": "%s"}\n' "$(cat "$here/keys/dev.pub")" >"$out/data/keys.json"

"$bin/gamepack" serve "$out/server" --port 0 >"$out/serve.out" 2>"$out/serve.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    grep -q '^serving' "$out/serve.out" 2>/dev/null && break
    sleep 0.05
done
address=$(sed -n 's/^serving .* on \(http:[^ ]*\)$/\1/p' "$out/serve.out")
[ -n "$address" ] || { echo "run-demo.sh: gamepack serve did not start" >&2; exit 1; }

cat >"$out/package/Setting.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<settings>
  <setting version="$version" build="1" channel="demo" server="${address}config" />
</settings>
XML
printf 'ASSET#%scontent/\nPARALLEL#4\nGREETING#hello from the config server\n' "$address" >"$out/server/config/$version/config.txt"

echo "Content served at $address (requests in $out/serve.log)"
"$bin/gamehost" --package "$out/package" --data "$out/data" --screen 1080x1920 --headless --realtime --seconds 4 --print-tree \
    --screenshot "$out/last-frame.png"
echo "Last frame written to $out/last-frame.png"
