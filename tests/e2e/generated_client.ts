// What a client generated from docs/openapi.yaml lets its caller send, held at compile time by
// scripts/lint-api. Each call under "@ts-expect-error" is one that the host refuses: the check fails
// as soon as the description takes it again, and also when a call that the host takes no longer
// compiles.
import type { operations } from "./zqm";

type Body<Name extends keyof operations> = operations[Name] extends {
  requestBody: { content: { "application/json": infer Sent } };
}
  ? Sent
  : never;

declare function register(body: Body<"register">): void;
declare function deploy(body: Body<"deployPolicy">): void;
declare function mount(body: Body<"mountArchive">): void;

register({ environment: "onpremise", address: "https://127.0.0.1", port: 9877, login: "ann" });
register({ environment: "cloud", address: "https://127.0.0.1", login: "ann", password: "p" });
register({ environment: "cloud", address: "https://127.0.0.1", token: "t" });
register({ environment: "cloud", address: "https://127.0.0.1", refresh_token: "r", client_id: "c" });
register({ update: true });
register({ update: true, environment: "cloud" });
// @ts-expect-error An environment that the host does not know.
register({ environment: "mars", address: "a" });
// @ts-expect-error A new registration names its server.
register({ environment: "onpremise" });
// @ts-expect-error A new registration names its environment.
register({ address: "https://127.0.0.1" });
// @ts-expect-error A registration in the cloud needs a login or a token.
register({ environment: "cloud", address: "https://127.0.0.1", password: "p" });
// @ts-expect-error Neither a registration nor an update.
register({ update: false });

deploy({ state: "adding", subject: { legacyPlan: {}, updatedAt: "2024-01-01T00:00:00Z" } });
deploy({ state: "updating", subject: { legacyPlan: { __tp: 16 }, updatedAt: "2024-01-01" } });
deploy({ state: "removing", subject: { id: "CCCCCCCC-0000-4000-8000-000000000003" } });
deploy({ state: "removing", subject: null });
deploy({ state: "removing" });
// Null and false read as texts, which name the null GUID.
deploy({ state: "removing", subject: { id: null } });
deploy({ state: "removing", subject: { id: false } });
// Without "__vl", "__tp" is a plain member of the plan.
deploy({ state: "adding", subject: { legacyPlan: { __tp: 6 }, updatedAt: "2024-01-01" } });
deploy({ state: "adding", subject: { legacyPlan: { __vl: 1 }, updatedAt: "2024-01-01" } });
// @ts-expect-error A plan to add needs its typed form and the time of its change.
deploy({ state: "adding", subject: {} });
// @ts-expect-error The plan's typed form is a composite.
deploy({ state: "adding", subject: { legacyPlan: { __tp: 6, __vl: 1 }, updatedAt: "2024-01-01" } });
// @ts-expect-error The value of a typed composite is an object or null.
deploy({ state: "adding", subject: { legacyPlan: { __tp: 16, __vl: [] }, updatedAt: "2024-01-01" } });
// @ts-expect-error A subject to remove is an object.
deploy({ state: "removing", subject: "CCCCCCCC-0000-4000-8000-000000000003" });
// @ts-expect-error An "id" to remove by is no number.
deploy({ state: "removing", subject: { id: 5 } });
// @ts-expect-error A state that the host does not know.
deploy({ state: "Adding", subject: {} });

mount({ archivePath: "/backups/Daily.kzrx", readOnly: true });
// @ts-expect-error A mount names its archive.
mount({ strid: "1" });
